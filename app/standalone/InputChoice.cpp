#include "InputChoice.h"

#include <algorithm>
#include <charconv>

namespace kestruneamp::standaloneInputs
{
namespace
{
bool active (std::uint64_t mask, std::int32_t input) noexcept
{
    return input >= 0 && input < maxInputs && ((mask >> input) & 1u) != 0;
}

// One side of a choice text: one or two decimal digits, 1 to 64; the index is the value minus 1.
std::optional<std::int32_t> parseSide (std::string_view side) noexcept
{
    if (side.empty() || side.size() > 2)
        return std::nullopt;
    int value = 0;
    for (const char c : side)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > maxInputs)
        return std::nullopt;
    return value - 1;
}

void appendNumber (std::string& text, std::int32_t index)
{
    char digits[12];
    const auto end = std::to_chars (digits, digits + sizeof (digits), index + 1).ptr;
    text.append (digits, end);
}
} // namespace

bool sameChoice (const InputChoice& a, const InputChoice& b) noexcept
{
    if (a.mode != b.mode || a.first != b.first)
        return false;
    return a.mode == ChoiceMode::one || a.second == b.second;
}

std::uint32_t packChoice (const InputChoice& choice) noexcept
{
    const auto clampIndex = [] (std::int32_t i) { return static_cast<std::uint32_t> (std::clamp (i, 0, maxInputs - 1)); };
    return (static_cast<std::uint32_t> (choice.mode) << 16) | (clampIndex (choice.first) << 8) | clampIndex (choice.second);
}

InputChoice unpackChoice (std::uint32_t word) noexcept
{
    const auto modeByte = (word >> 16) & 0xffu;
    InputChoice choice;
    choice.mode = modeByte == 1 ? ChoiceMode::sum : (modeByte == 2 ? ChoiceMode::split : ChoiceMode::one);
    choice.first = static_cast<std::int32_t> ((word >> 8) & 0xffu);
    choice.second = static_cast<std::int32_t> (word & 0xffu);
    return choice;
}

std::string choiceText (const InputChoice& choice)
{
    std::string text;
    appendNumber (text, choice.first);
    if (choice.mode != ChoiceMode::one)
    {
        text += choice.mode == ChoiceMode::sum ? '+' : '/';
        appendNumber (text, choice.second);
    }
    return text;
}

std::optional<InputChoice> parseChoice (std::string_view text) noexcept
{
    const auto mark = text.find_first_of ("+/");
    InputChoice choice;
    if (mark == std::string_view::npos)
    {
        const auto first = parseSide (text);
        if (! first)
            return std::nullopt;
        choice.first = *first;
        return choice;
    }
    const auto first = parseSide (text.substr (0, mark));
    const auto second = parseSide (text.substr (mark + 1));
    if (! first || ! second)
        return std::nullopt;
    choice.mode = text[mark] == '+' ? ChoiceMode::sum : ChoiceMode::split;
    choice.first = *first;
    choice.second = *second;
    return choice;
}

int lowestActive (std::uint64_t activeMask, int above) noexcept
{
    for (int i = std::max (above + 1, 0); i < maxInputs; ++i)
        if (((activeMask >> i) & 1u) != 0)
            return i;
    return -1;
}

ChoiceInForce choiceInForce (const InputChoice& choice, std::uint64_t activeMask) noexcept
{
    const bool paired = choice.mode != ChoiceMode::one;
    if (active (activeMask, choice.first) && (! paired || active (activeMask, choice.second)))
        return { choice, true };

    const int lo = lowestActive (activeMask);
    const int lo2 = lo < 0 ? -1 : lowestActive (activeMask, lo);
    if (lo < 0)
        return { InputChoice {}, false };
    if (paired && lo2 >= 0)
        return { InputChoice { choice.mode, lo, lo2 }, false };
    return { InputChoice { ChoiceMode::one, lo, 0 }, false };
}
} // namespace kestruneamp::standaloneInputs
