#pragma once

#include "LayoutOptions.h"
#include "ParameterFactory.h"
#include "Product.h"
#include "ProductEngine.h"

// The four editions: each a static Product record with the functions it names. Standalone
// applications take their edition's getter directly; the plug-in chooses one by subtype
// (AuEditions.h).
namespace kestruneamp
{
// Edition A, "KestruneBass": the faceplate of effect blocks.
const Product& ampProduct();
juce::AudioProcessorEditor* createAmpEditor (AmpProcessor& processor);
void adjustAmpDefaults (const Product& product, LayoutOptions& options);
void addAmpParameters (const Product& product, params::Layout& layout);
juce::String defaultAmpCabinet();
} // namespace kestruneamp

// Edition B, "QuorvaleBass".
namespace kestruneamp::quor
{
const Product& product();
juce::AudioProcessorEditor* createEditor (AmpProcessor& processor);
void adjustDefaults (const Product& product, LayoutOptions& options);
void addParameters (const Product& product, params::Layout& layout);
std::unique_ptr<ProductEngine> createEngine (AmpProcessor& processor);
} // namespace kestruneamp::quor

// Edition C, "MarluneBass".
namespace kestruneamp::fathomel
{
const Product& product();
juce::AudioProcessorEditor* createEditor (AmpProcessor& processor);
void adjustDefaults (const Product& product, LayoutOptions& options);
void addParameters (const Product& product, params::Layout& layout);
std::unique_ptr<ProductEngine> createEngine (AmpProcessor& processor);
} // namespace kestruneamp::fathomel

// Edition D, "CindralBass".
namespace kestruneamp::cindral
{
const Product& product();
juce::AudioProcessorEditor* createEditor (AmpProcessor& processor);
void adjustDefaults (const Product& product, LayoutOptions& options);
void addParameters (const Product& product, params::Layout& layout);
std::unique_ptr<ProductEngine> createEngine (AmpProcessor& processor);
} // namespace kestruneamp::cindral

namespace kestruneamp::channels
{
struct Lineup;

// Seam: the console framework's channel engine (kestruneamp::channels::Engine) over a lineup.
// Until the console framework lands the editions B to D run without an engine (null).
std::unique_ptr<ProductEngine> makeEngine (AmpProcessor& processor, const Lineup& lineup);
} // namespace kestruneamp::channels
