#pragma once

#include <array>
#include <cstdint>

namespace kestruneamp
{
// One row of the block table: a block of the chain with its switches. Shared by the processor,
// the render chain, the layout strip and the load report.
struct BlockRow
{
    const char* label;
    bool accent;                  // the strip draws the row in the accent colour
    bool strip;                   // the row is shown in the layout strip
    const char* onParameter;      // null: the block has no on switch
    std::int32_t stageSlot;       // index into the stage timings; 15: no slot
    std::int32_t mask;            // read by the editors' strip
    const char* presentParameter; // null: the block is always in the strip

    enum Index
    {
        in,
        tuner,
        gate,
        comp,
        octave,
        envelope,
        drive,
        amp,
        chorus,
        delay,
        reverb,
        cabIr,
        limit,
        out
    };
};

inline constexpr int blockCount = 14;

// The blocks in chain order. No layout defines comp_present, so the compressor always counts as
// present.
inline constexpr std::array<BlockRow, blockCount> blockTable { {
    { "IN", false, true, nullptr, 15, 0xf, nullptr },
    { "TUNER", false, true, "tuner_on", 1, 0xf, nullptr },
    { "GATE", false, false, "gate_on", 2, 0xf, nullptr },
    { "COMP", false, false, "comp_on", 3, 0xf, "comp_present" },
    { "OCTAVE", false, false, "octave_on", 4, 0xf, "octave_present" },
    { "ENVELOPE", false, false, "filter_on", 5, 0xf, "filter_present" },
    { "DRIVE", false, true, "drive_on", 6, 0xf, "drive_present" },
    { "AMP", true, true, "preamp_on", 7, 0x8, nullptr },
    { "CHORUS", false, false, "chorus_on", 9, 0xf, "chorus_present" }, // slot 8 is the amp EQ, which has no row
    { "DELAY", false, true, "delay_on", 10, 0xf, "delay_present" },
    { "REVERB", false, true, "reverb_on", 11, 0xf, "reverb_present" },
    { "CAB IR", true, true, "cab_on", 12, 0xf, nullptr },
    { "LIMIT", false, false, "limiter_on", 13, 0xf, nullptr },
    { "OUT", false, true, nullptr, 14, 0xf, nullptr },
} };
} // namespace kestruneamp
