#pragma once

#include "LayoutOptions.h"
#include "ParameterFactory.h"
#include "Product.h"

// What the engine owns of the four editions: their parameter additions and default adjustments,
// and each edition's record without its editor and engine factories. The editions library above
// the engine and the editors completes these records into the shipped ones (editions/Products.h);
// the engine's tests build processors over them as they are.
namespace kestruneamp::editions
{
const Product& kestruneBass(); // edition A
const Product& quorvaleBass(); // edition B
const Product& marluneBass();  // edition C
const Product& cindralBass();  // edition D
} // namespace kestruneamp::editions

// Edition A, "KestruneBass": the faceplate of effect blocks.
namespace kestruneamp
{
void adjustAmpDefaults (const Product& product, LayoutOptions& options);
void addAmpParameters (const Product& product, params::Layout& layout);
juce::String defaultAmpCabinet();
} // namespace kestruneamp

// Edition B, "QuorvaleBass".
namespace kestruneamp::quor
{
void adjustDefaults (const Product& product, LayoutOptions& options);
void addParameters (const Product& product, params::Layout& layout);
} // namespace kestruneamp::quor

// Edition C, "MarluneBass".
namespace kestruneamp::fathomel
{
void adjustDefaults (const Product& product, LayoutOptions& options);
void addParameters (const Product& product, params::Layout& layout);
} // namespace kestruneamp::fathomel

// Edition D, "CindralBass".
namespace kestruneamp::cindral
{
void adjustDefaults (const Product& product, LayoutOptions& options);
void addParameters (const Product& product, params::Layout& layout);
} // namespace kestruneamp::cindral
