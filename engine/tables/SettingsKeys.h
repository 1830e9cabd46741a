#pragma once

#include "SharedTables.h"

#include <array>

// The keys of the machine settings ("settings.json"): settings that belong to one computer, never
// to a sound. Every reader and writer names a key by one of these constants. How a stored value
// is read back (conversion, snapping, texts to codes) is the preference cells' work; this header
// holds what they read back to.
namespace kestruneamp::prefs
{
namespace keys
{
inline const juce::Identifier& showDemoPlayer = tables::shared().settingsKeys.showDemoPlayer;
inline const juce::Identifier& eqRowOnTop = tables::shared().settingsKeys.eqRowOnTop;
inline const juce::Identifier& showSpectra = tables::shared().settingsKeys.showSpectra;
inline const juce::Identifier& viewLitByGuitar = tables::shared().settingsKeys.viewLitByGuitar;
inline const juce::Identifier& tunerFloorDb = tables::shared().settingsKeys.tunerFloorDb;
inline const juce::Identifier& tunerReferenceHz = tables::shared().settingsKeys.tunerReferenceHz;
inline const juce::Identifier& tunerDisplay = tables::shared().settingsKeys.tunerDisplay;
inline const juce::Identifier& tunerTuning = tables::shared().settingsKeys.tunerTuning;
inline const juce::Identifier& humMains = tables::shared().settingsKeys.humMains;
inline const juce::Identifier& humLastOn = tables::shared().settingsKeys.humLastOn;
inline const juce::Identifier& irsGathered = tables::shared().settingsKeys.irsGathered;
inline const juce::Identifier& humWidthPlaying = tables::shared().settingsKeys.humWidthPlaying;
inline const juce::Identifier& humWidthQuiet = tables::shared().settingsKeys.humWidthQuiet;
inline const juce::Identifier& humUpTo = tables::shared().settingsKeys.humUpTo;
} // namespace keys

// The value each key reads as when the file lacks it; the type is the JSON type the key is
// written as. "view_lit_by_guitar" defaults to the product's own view-lit default, and
// "irs_gathered" is never read.
namespace defaults
{
inline constexpr bool showDemoPlayer = false;
inline constexpr bool eqRowOnTop = false;
inline constexpr bool showSpectra = true;
inline constexpr int tunerFloorDb = -60;       // dBFS
inline constexpr int tunerReferenceHz = 440;   // the pitch of A
inline constexpr int tunerDisplay = 0;         // needle
inline constexpr const char* tunerTuning = ""; // reads as the first tuning of the product's kind
inline constexpr const char* humMains = "off";
inline constexpr const char* humLastOn = "auto";
inline constexpr double humWidthPlaying = 0.5; // Hz
inline constexpr double humWidthQuiet = 3.0;   // Hz
inline constexpr double humUpTo = 2000.0;      // Hz
} // namespace defaults

// The values a key holds once read back, in ascending order. A stored number snaps to the nearest
// of them (the lower one on a tie); the hum knobs offer exactly these.
namespace allowed
{
inline constexpr std::array<int, 4> tunerFloorDb { -80, -70, -60, -50 };
inline constexpr std::array<int, 11> tunerReferenceHz { 432, 436, 437, 438, 439, 440, 441, 442, 443, 444, 445 };
// The display styles 0 needle, 1 strobe, 2 poly and 3 auto; any other stored value reads as 0.
inline constexpr std::array<int, 4> tunerDisplay { 0, 1, 2, 3 };
inline constexpr std::array<float, 5> humWidthPlaying { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };
inline constexpr std::array<float, 3> humWidthQuiet { 1.0f, 3.0f, 6.0f };
inline constexpr std::array<float, 5> humUpTo { 1200.0f, 2000.0f, 3200.0f, 4800.0f, 6400.0f };
} // namespace allowed

// The stored texts of "hum_mains" and "hum_last_on", indexed by mains code: 0 hum removal off,
// 1 50 Hz mains, 2 60 Hz mains, 3 automatic detection.
inline constexpr std::array<const char*, 4> mainsTexts { "off", "50", "60", "auto" };
} // namespace kestruneamp::prefs
