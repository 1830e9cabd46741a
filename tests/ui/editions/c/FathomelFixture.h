#pragma once

#include "EngineFixture.h"
#include "ScopedVariable.h"

#include "editions/c/FathomelEditor.h"
#include "processor/Lineup.h"

#include <memory>

// Edition C's editor over a processor of edition C with devices written for the test, its art
// from the build's generated edition art.
namespace kestrune::testing::fathomel
{
inline juce::File artFolder()
{
    return juce::File (KESTRUNE_EDITION_ART).getChildFile ("MarluneBass");
}

// Each channel's device with two tone knobs ("Bass", "Treble"); with three, "Middle" between them.
inline std::vector<TestDevice> knobDevices (int knobs)
{
    auto sections = nlohmann::json::array ({ channels::knob ("Bass") });
    if (knobs == 3)
        sections.push_back (channels::knob ("Middle", 800.0));
    sections.push_back (channels::knob ("Treble", 2000.0));
    return channels::devicesFor (kestruneamp::fathomel::lineup(), sections);
}

struct EditorRig
{
    explicit EditorRig (int knobs = 3, std::function<void (ConsoleProcessor&)> beforeOpening = {})
        : processor (fathomelProduct(), knobDevices (knobs))
    {
        if (beforeOpening)
            beforeOpening (processor);
        editor = std::make_unique<kestruneamp::fathomel::FathomelEditor> (*processor);
    }

    kestruneamp::fathomel::FathomelEditor& operator*() { return *editor; }
    kestruneamp::fathomel::FathomelEditor* operator->() { return editor.get(); }

    ScopedVariable art { "FATHOMEL_ART_DIR", artFolder().getFullPathName().toStdString() };
    ConsoleProcessor processor;
    std::unique_ptr<kestruneamp::fathomel::FathomelEditor> editor;
};
} // namespace kestrune::testing::fathomel
