#pragma once

#include "ChannelFixtures.h"
#include "EngineFixture.h"
#include "ScopedVariable.h"
#include "editions/b/QuorEditor.h"
#include "processor/SettingsStore.h"

#include <memory>

// Edition B's editor over the generated QuorvaleBass art and edition B's processor, whose devices
// carry the tone knobs a test names (none: the device table's default names).
namespace kestrune::testing::quor
{
inline juce::File generatedArt()
{
    return juce::File (KESTRUNE_EDITION_ART).getChildFile ("QuorvaleBass");
}

inline nlohmann::json toneKnobs (std::initializer_list<const char*> names)
{
    auto tone = nlohmann::json::array();
    for (const char* name : names)
        tone.push_back (channels::knob (name));
    return tone;
}

inline const wendmark::appkit::SettingsStore& settings()
{
    return wendmark::appkit::SettingsStore::forProduct (quorProduct());
}

struct QuorRig
{
    explicit QuorRig (const nlohmann::json& tone = toneKnobs ({ "Presence", "Bass", "Middle", "Treble" }))
        : processor (quorProduct(), channels::devicesFor (kestruneamp::quor::lineup(), tone))
    {
        open();
    }

    void open() { editor = std::make_unique<kestruneamp::quor::QuorEditor> (*processor); }

    kestruneamp::quor::QuorEditor& operator*() { return *editor; }
    kestruneamp::quor::QuorEditor* operator->() { return editor.get(); }

    ScopedVariable art { "QUOR_ART_DIR", generatedArt().getFullPathName().toStdString() };
    ConsoleProcessor processor;
    std::unique_ptr<kestruneamp::quor::QuorEditor> editor;
};
} // namespace kestrune::testing::quor
