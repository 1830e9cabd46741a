#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace kestruneamp
{
class AmpProcessor;
class ProductEngine;
struct LayoutOptions;

// The static descriptor of one edition: one constant record per edition, never freed. Editions
// are data, not subclasses: the one processor class reads its edition from this record. Optional
// hooks are null and skipped. The engine holds each edition's record without its editor and
// engine factories (Editions.h); the shipped records that carry them are assembled above the
// engine and the editors (editions/Products.h).
struct Product
{
    // The product name: the processor's name, the product tag of saved state, the key of the
    // machine settings and the folder of presets and user devices.
    const char* name = nullptr;

    juce::AudioProcessorEditor* (*createEditor) (AmpProcessor&) = nullptr;
    void (*init) (const Product&) = nullptr;
    void (*addParameters) (const Product&, juce::AudioProcessorValueTreeState::ParameterLayout&) = nullptr;
    std::unique_ptr<ProductEngine> (*createEngine) (AmpProcessor&) = nullptr;
    const char* legacyProperty = nullptr;
    void (*adjustDefaults) (const Product&, LayoutOptions&) = nullptr;

    bool tunerSwitch = false;      // the tuner block obeys tuner_on
    std::int32_t chainKind = 1;    // 1 the bass chain, 2 the guitar chain
    bool guitarCompressor = false; // the guitar chain has the compressor block
    bool guitarDrive = false;      // the guitar chain has the drive block
    bool blendAt20kHz = false;     // the amp blend's crossover is fixed at 20 kHz
    double tunerLowHz = 25.0;      // lowest frequency the tuner looks for
    bool viewLitDefault = false;   // default of the machine setting view_lit_by_guitar
    juce::String (*defaultCabinet)() = nullptr;

    // Field by field: a shipped record is the engine's share with its factories filled in.
    friend bool operator== (const Product&, const Product&) = default;
};
} // namespace kestruneamp
