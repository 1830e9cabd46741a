#pragma once

#include "processor/Product.h"
#include "processor/ProductEngine.h"

#include <memory>

// The four shipped editions: each getter returns the engine's record of its edition
// (processor/Editions.h) with the edition's editor factory and, for the console editions, its
// engine factory. Standalone applications take their edition's getter directly; the plug-in
// chooses one by subtype (ProcessorFactory.h).
namespace kestruneamp
{
class AmpProcessor;

// Edition A, "KestruneBass": the faceplate of effect blocks.
const Product& ampProduct();
juce::AudioProcessorEditor* createAmpEditor (AmpProcessor& processor);
} // namespace kestruneamp

// Edition B, "QuorvaleBass".
namespace kestruneamp::quor
{
const Product& product();
juce::AudioProcessorEditor* createEditor (AmpProcessor& processor);
std::unique_ptr<ProductEngine> createEngine (AmpProcessor& processor);
} // namespace kestruneamp::quor

// Edition C, "MarluneBass".
namespace kestruneamp::fathomel
{
const Product& product();
juce::AudioProcessorEditor* createEditor (AmpProcessor& processor);
std::unique_ptr<ProductEngine> createEngine (AmpProcessor& processor);
} // namespace kestruneamp::fathomel

// Edition D, "CindralBass".
namespace kestruneamp::cindral
{
const Product& product();
juce::AudioProcessorEditor* createEditor (AmpProcessor& processor);
std::unique_ptr<ProductEngine> createEngine (AmpProcessor& processor);
} // namespace kestruneamp::cindral
