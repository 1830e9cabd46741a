#pragma once

#include "faceplate/AmpEditor.h"
#include "processor/AmpProcessor.h"
#include "processor/DemoLoops.h"
#include "processor/Editions.h"
#include "processor/SettingsStore.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace kestrune::testing
{
// Edition A's record with its editor factory, as the shipped edition completes it.
inline const kestruneamp::Product& editionWithEditor()
{
    static const kestruneamp::Product product = [] {
        auto record = kestruneamp::editions::kestruneBass();
        record.createEditor = [] (kestruneamp::AmpProcessor& processor) -> juce::AudioProcessorEditor* {
            return new kestruneamp::AmpEditor (processor);
        };
        return record;
    }();
    return product;
}

// Whether the editors opened from now on show the demo strip: a demo loop on disk and the machine
// setting "show_demo_player".
inline void setDemoStripShown (const kestruneamp::Product& product, bool shown)
{
    const auto& table = kestruneamp::demoLoops (true);
    juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (table.folder).getChildFile (table.files[2]).create();
    wendmark::appkit::SettingsStore::forProduct (product).set ("show_demo_player", shown);
}

// A processor of edition A with its editor window, the optional blocks chosen before the window
// opens. Message thread.
struct EditorFixture
{
    explicit EditorFixture (bool allPresent = true)
    {
        for (const char* id : { "octave_present", "filter_present", "chorus_present", "delay_present", "reverb_present" })
            set (id, allPresent ? 1.0f : 0.0f);
    }

    void set (const char* id, float value)
    {
        auto* parameter = processor.parameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    float value (const char* id) const { return processor.parameter (id)->getValue(); }

    kestruneamp::AmpEditor& open()
    {
        editor = std::make_unique<kestruneamp::AmpEditor> (processor);
        return *editor;
    }

    kestruneamp::AmpProcessor processor { editionWithEditor() };
    std::unique_ptr<kestruneamp::AmpEditor> editor;
};
} // namespace kestrune::testing
