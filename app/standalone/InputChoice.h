#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Which device inputs of a standalone application feed the processor: one input alone, two summed,
// or two split between the left and the right amp. Inputs are numbered from 0 here and from 1 in
// stored texts and on screen; only the first 64 device inputs take part.
namespace kestruneamp::standaloneInputs
{
inline constexpr int maxInputs = 64;

enum class ChoiceMode : std::uint8_t
{
    one = 0,   // `first` into every processor channel
    sum = 1,   // `first` and `second` at half gain each into every channel
    split = 2, // `first` into channel 0, `second` into channel 1
};

struct InputChoice
{
    ChoiceMode mode = ChoiceMode::one;
    std::int32_t first = 0;
    std::int32_t second = 0; // meaningful for `sum` and `split` only
};

// Same mode and `first`, and for `sum` and `split` the same `second`.
bool sameChoice (const InputChoice& a, const InputChoice& b) noexcept;

// The one word the message thread hands to the audio thread: the mode in bits 16 to 23, `first` in
// bits 8 to 15, `second` in bits 0 to 7, each index clamped to 0..63. A mode byte other than 1 or 2
// reads as `one`.
std::uint32_t packChoice (const InputChoice& choice) noexcept;
InputChoice unpackChoice (std::uint32_t word) noexcept;

// The stored text: "3", "1+2" (sum), "1/2" (split). Parsing takes one or two decimal digits from 1 to
// 64 on each side of at most one "+" or "/"; anything else (spaces, signs, empty sides, 0, 65 and up)
// does not parse.
std::string choiceText (const InputChoice& choice);
std::optional<InputChoice> parseChoice (std::string_view text) noexcept;

// The choice in force over the device's active inputs: the choice itself when its inputs are active
// and below 64, else the fallback (the lowest active input alone, or the lowest two in the same mode
// for `sum` and `split`; input 0 alone when none is active).
struct ChoiceInForce
{
    InputChoice choice;
    bool stands = false; // the choice itself, not the fallback
};
ChoiceInForce choiceInForce (const InputChoice& choice, std::uint64_t activeMask) noexcept;

// The lowest active input and the next one above it; -1 where there is none.
int lowestActive (std::uint64_t activeMask, int above = -1) noexcept;
} // namespace kestruneamp::standaloneInputs
