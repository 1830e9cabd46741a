#include "standalone/InputChoice.h"

#include <gtest/gtest.h>

namespace
{
using kestruneamp::standaloneInputs::ChoiceMode;
using kestruneamp::standaloneInputs::InputChoice;
namespace si = kestruneamp::standaloneInputs;

std::uint64_t bits (std::initializer_list<int> inputs)
{
    std::uint64_t mask = 0;
    for (const int i : inputs)
        mask |= std::uint64_t { 1 } << i;
    return mask;
}

bool same (const InputChoice& a, const InputChoice& b)
{
    return a.mode == b.mode && a.first == b.first && a.second == b.second;
}

TEST (InputChoice, parsesOneOrTwoDigitsFromOneTo64OnEachSideOfOneMark)
{
    struct Case
    {
        const char* text;
        bool parses;
        InputChoice choice;
    };
    const Case cases[] = {
        { "12/34", true, { ChoiceMode::split, 11, 33 } },
        { "03", true, { ChoiceMode::one, 2, 0 } },
        { "1+2", true, { ChoiceMode::sum, 0, 1 } },
        { "64", true, { ChoiceMode::one, 63, 0 } },
        { " 1", false, {} },
        { "1 ", false, {} },
        { "0", false, {} },
        { "65", false, {} },
        { "100", false, {} },
        { "1/", false, {} },
        { "+2", false, {} },
        { "1+2+3", false, {} },
        { "a", false, {} },
        { "", false, {} },
        { "-1", false, {} },
    };
    for (const auto& c : cases)
    {
        const auto parsed = si::parseChoice (c.text);
        EXPECT_EQ (parsed.has_value(), c.parses) << '"' << c.text << '"';
        if (parsed && c.parses)
        {
            EXPECT_TRUE (same (*parsed, c.choice)) << c.text;
        }
    }
}

TEST (InputChoice, storedTextsReadBackAsTheSameChoice)
{
    for (const InputChoice choice : { InputChoice { ChoiceMode::one, 2, 0 }, InputChoice { ChoiceMode::sum, 0, 1 },
                                      InputChoice { ChoiceMode::split, 11, 63 } })
    {
        const auto text = si::choiceText (choice);
        const auto parsed = si::parseChoice (text);
        ASSERT_TRUE (parsed.has_value()) << text;
        EXPECT_TRUE (same (*parsed, choice)) << text;
    }
    EXPECT_EQ (si::choiceText ({ ChoiceMode::sum, 0, 1 }), "1+2");
    EXPECT_EQ (si::choiceText ({ ChoiceMode::split, 0, 1 }), "1/2");
    EXPECT_EQ (si::choiceText ({ ChoiceMode::one, 2, 7 }), "3");
}

TEST (InputChoice, thePackedWordClampsIndicesAndReadsUnknownModesAsOne)
{
    EXPECT_EQ (si::packChoice ({ ChoiceMode::split, 3, 70 }), 0x02033fu);
    EXPECT_TRUE (same (si::unpackChoice (0x02033f), { ChoiceMode::split, 3, 63 }));
    EXPECT_TRUE (same (si::unpackChoice (0x070102), { ChoiceMode::one, 1, 2 }));
    EXPECT_TRUE (same (si::unpackChoice (0), {}));
}

TEST (InputChoice, aChoiceOfInactiveInputsFallsBackToTheLowestActiveOnes)
{
    struct Case
    {
        InputChoice choice;
        std::uint64_t active;
        InputChoice inForce;
        bool stands;
    };
    const Case cases[] = {
        { { ChoiceMode::sum, 1, 6 }, bits ({ 0, 1, 6 }), { ChoiceMode::sum, 1, 6 }, true },
        { { ChoiceMode::sum, 1, 6 }, bits ({ 1, 3, 5 }), { ChoiceMode::sum, 1, 3 }, false },
        { { ChoiceMode::sum, 1, 6 }, bits ({ 4 }), { ChoiceMode::one, 4, 0 }, false },
        { { ChoiceMode::split, 2, 2 }, bits ({ 2 }), { ChoiceMode::split, 2, 2 }, true },
        { { ChoiceMode::one, 5, 9 }, bits ({ 5 }), { ChoiceMode::one, 5, 9 }, true },
        { { ChoiceMode::one, 5, 0 }, bits ({ 2, 3 }), { ChoiceMode::one, 2, 0 }, false },
        { { ChoiceMode::split, 0, 1 }, 0, { ChoiceMode::one, 0, 0 }, false },
        { { ChoiceMode::one, 64, 0 }, ~std::uint64_t {}, { ChoiceMode::one, 0, 0 }, false },
    };
    for (const auto& c : cases)
    {
        const auto result = si::choiceInForce (c.choice, c.active);
        EXPECT_TRUE (same (result.choice, c.inForce)) << si::choiceText (c.choice) << " over " << c.active;
        EXPECT_EQ (result.stands, c.stands) << si::choiceText (c.choice);
    }
}
} // namespace
