#pragma once

#include <array>

// The cabinet impulse responses that ship in the factory data's "IRs" folder. The choice list of
// the cabinet parameter is built from these titles, in row order, so a row's index is the stored
// choice: rows are never reordered, only appended.
namespace kestruneamp::choices
{
struct FactoryIr
{
    const char* set;   // the folder inside "IRs"
    const char* title; // UTF-8; one to three words of capitals and digits, at most 21 characters
    const char* file;  // the two-digit number, "-", the title in lower case with dashes, ".wav"
};

inline constexpr std::array<FactoryIr, 31> factoryIrs { {
    { "Other", "CLASSIC 810", "01-classic-810.wav" },
    { "Other", "VINTAGE 410", "02-vintage-410.wav" },
    { "Other", "MODERN 410", "03-modern-410.wav" },
    { "Other", "DEEP 115", "04-deep-115.wav" },
    { "Other", "PUNCHY 210", "05-punchy-210.wav" },
    { "Other", "WARM 112", "06-warm-112.wav" },
    { "Other", "STUDIO 215", "07-studio-215.wav" },
    { "Other", "BRIGHT 410", "08-bright-410.wav" },
    { "Other", "TIGHT 212", "09-tight-212.wav" },
    { "Other", "ROUND 115", "10-round-115.wav" },
    { "Other", "FRIDGE 810", "11-fridge-810.wav" },
    { "Other", "COMPACT 112", "12-compact-112.wav" },
    { "Other", "GROWL 412", "13-growl-412.wav" },
    { "Other", "OPEN BACK 212", "14-open-back-212.wav" },
    { "Other", "AIRY 610", "15-airy-610.wav" },
    { "Other", "THUMP 118", "16-thump-118.wav" },
    { "Other", "SCOOPED 410", "17-scooped-410.wav" },
    { "Other", "HIGH MID 210", "18-high-mid-210.wav" },
    { "Other", "DARK 215", "19-dark-215.wav" },
    { "Other", "RIBBON 115", "20-ribbon-115.wav" },
    { "Other", "DIRECT AIR", "21-direct-air.wav" },
    // The set's files 01 and 05 were never part of the factory data.
    { "Orange PPC212V", "DARK MATTER", "02-dark-matter.wav" },
    { "Orange PPC212V", "EVENT HORIZON", "03-event-horizon.wav" },
    { "Orange PPC212V", "NEBULA", "04-nebula.wav" },
    { "Orange PPC212V", "PULSAR", "06-pulsar.wav" },
    { "Orange PPC212V", "QUASAR", "07-quasar.wav" },
    { "Orange PPC212V", "SUPERNOVA", "08-supernova.wav" },
    { "Orange PPC212V", "SOLAR WIND", "09-solar-wind.wav" },
    { "Orange PPC212V", "COMET TAIL", "10-comet-tail.wav" },
    { "Orange PPC212V", "RED GIANT", "11-red-giant.wav" },
    { "Orange PPC212V", "WHITE DWARF", "12-white-dwarf.wav" },
} };

// The row the cabinet parameter starts on, and to which older states move from "DARK MATTER".
inline constexpr int defaultFactoryIr = 29;
} // namespace kestruneamp::choices
