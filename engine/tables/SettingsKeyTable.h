#pragma once

#include <juce_core/juce_core.h>

namespace kestruneamp::tables
{
// The keys of the machine settings ("settings.json"). Readers find them through
// kestruneamp::prefs::keys (SettingsKeys.h).
struct SettingsKeyTable
{
    const juce::Identifier showDemoPlayer { "show_demo_player" };
    const juce::Identifier eqRowOnTop { "eq_row_on_top" };
    const juce::Identifier showSpectra { "show_spectra" };
    const juce::Identifier viewLitByGuitar { "view_lit_by_guitar" };
    const juce::Identifier tunerFloorDb { "tuner_floor_db" };
    const juce::Identifier tunerReferenceHz { "tuner_reference_hz" };
    const juce::Identifier tunerDisplay { "tuner_display" };
    const juce::Identifier tunerTuning { "tuner_tuning" };
    const juce::Identifier humMains { "hum_mains" };
    const juce::Identifier humLastOn { "hum_last_on" };
    const juce::Identifier irsGathered { "irs_gathered" }; // declared, never read or written
    const juce::Identifier humWidthPlaying { "hum_width_playing" };
    const juce::Identifier humWidthQuiet { "hum_width_quiet" };
    const juce::Identifier humUpTo { "hum_up_to" };
};
} // namespace kestruneamp::tables
