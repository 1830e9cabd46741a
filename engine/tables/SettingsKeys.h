#pragma once

#include <juce_core/juce_core.h>

// The keys of the machine settings ("settings.json"): settings that belong to one computer, never
// to a sound. Every reader and writer names a key by one of these constants.
namespace kestruneamp::prefs
{
// All keys of the table, built once per process on first use (thread-safe) and never changed.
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

const SettingsKeyTable& settingsKeyTable();

namespace keys
{
inline const juce::Identifier& showDemoPlayer = settingsKeyTable().showDemoPlayer;
inline const juce::Identifier& eqRowOnTop = settingsKeyTable().eqRowOnTop;
inline const juce::Identifier& showSpectra = settingsKeyTable().showSpectra;
inline const juce::Identifier& viewLitByGuitar = settingsKeyTable().viewLitByGuitar;
inline const juce::Identifier& tunerFloorDb = settingsKeyTable().tunerFloorDb;
inline const juce::Identifier& tunerReferenceHz = settingsKeyTable().tunerReferenceHz;
inline const juce::Identifier& tunerDisplay = settingsKeyTable().tunerDisplay;
inline const juce::Identifier& tunerTuning = settingsKeyTable().tunerTuning;
inline const juce::Identifier& humMains = settingsKeyTable().humMains;
inline const juce::Identifier& humLastOn = settingsKeyTable().humLastOn;
inline const juce::Identifier& irsGathered = settingsKeyTable().irsGathered;
inline const juce::Identifier& humWidthPlaying = settingsKeyTable().humWidthPlaying;
inline const juce::Identifier& humWidthQuiet = settingsKeyTable().humWidthQuiet;
inline const juce::Identifier& humUpTo = settingsKeyTable().humUpTo;
} // namespace keys
} // namespace kestruneamp::prefs
