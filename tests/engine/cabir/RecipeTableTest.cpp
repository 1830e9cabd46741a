#include "cabir/synth/Table.h"

#include <gtest/gtest.h>

#include <string>

using cabir::synth::KeyValues;
using cabir::synth::parseTable;
using cabir::synth::resolveInherit;
using cabir::synth::Table;

namespace
{
std::string withCrlf (const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> namesOf (const Table& table)
{
    std::vector<std::string> names;
    for (const auto& section : table)
        names.push_back (section.name);
    return names;
}
} // namespace

TEST (RecipeTable, readsSectionsKeysAndValuesAndSkipsWhatIsNoKeyLine)
{
    const std::string text = "orphan = before any header\n"
                             "# a whole-line comment\n"
                             "[  first box  ]\n"
                             "fb_hz = 42   # tuned low — below the string\n"
                             "plain=1\n"
                             "  spaced\t=\t two words \n"
                             "formula = a = b\n"
                             "[not closed\n"
                             "no equals sign here\n"
                             "repeat = 1\n"
                             "repeat = 2\n"
                             "= empty key\n"
                             "empty value =\n"
                             "\n"
                             "[second]\n"
                             "hash = #all comment\n"
                             "last = line without a line feed";

    for (const auto& variant : { text, withCrlf (text) })
    {
        const auto table = parseTable (variant, {});
        ASSERT_EQ (namesOf (table), (std::vector<std::string> { "first box", "second" }));
        const KeyValues first {
            { "fb_hz", "42" },
            { "plain", "1" },
            { "spaced", "two words" },
            { "formula", "a = b" },
            { "repeat", "2" },
            { "", "empty key" },
            { "empty value", "" },
        };
        EXPECT_EQ (table[0].values, first);
        EXPECT_EQ (table[1].values, (KeyValues { { "hash", "" }, { "last", "line without a line feed" } }));
    }
}

TEST (RecipeTable, resolvesParentsLeftToRightBelowTheSectionsOwnKeys)
{
    const auto table = parseTable ("[base]\nx = base\nfrom_base = 1\n"
                                   "[mic]\nx = mic\nfrom_mic = 1\n"
                                   "[box]\ninherit = base, , mic,\nown = 1\n"
                                   "[over]\ninherit = box\nx = over\n"
                                   "[ghost]\ninherit = nowhere, base\n",
                                   {});

    const auto box = resolveInherit (table, "box", 0);
    EXPECT_EQ (box.at ("x"), "mic"); // the later parent wins
    EXPECT_EQ (box.count ("from_base"), 1u);
    EXPECT_EQ (box.count ("from_mic"), 1u);
    EXPECT_EQ (box.at ("inherit"), "base, , mic,");

    EXPECT_EQ (resolveInherit (table, "over", 0).at ("x"), "over");
    EXPECT_EQ (resolveInherit (table, "ghost", 0).at ("x"), "base");
    EXPECT_TRUE (resolveInherit (table, "no such section", 0).empty());
}

TEST (RecipeTable, sectionsOfOneNameStackInTextOrder)
{
    const auto table = parseTable ("[parent]\nx = parent\ny = parent\n"
                                   "[twice]\nx = first\ny = first\nz = first\n"
                                   "[twice]\ninherit = parent\nz = second\n",
                                   {});
    // The second section's parents land over the first section's keys, its own keys on top.
    EXPECT_EQ (resolveInherit (table, "twice", 0),
               (KeyValues { { "x", "parent" }, { "y", "parent" }, { "z", "second" }, { "inherit", "parent" } }));
}

TEST (RecipeTable, cyclesEndAndChainsAreCutBelowTheEighthLevel)
{
    const auto self = parseTable ("[loop]\ninherit = loop, loop\nk = 1\n", {});
    EXPECT_EQ (resolveInherit (self, "loop", 0), (KeyValues { { "inherit", "loop, loop" }, { "k", "1" } }));

    // c0 inherits c1 inherits ... c9: c8 is reached at depth 8 and keeps its own keys, but its
    // parent c9 is not followed.
    std::string chain;
    for (int i = 0; i < 10; ++i)
        chain += "[c" + std::to_string (i) + "]\ninherit = c" + std::to_string (i + 1) + "\nk" + std::to_string (i) + " = 1\n";
    const auto resolved = resolveInherit (parseTable (chain, {}), "c0", 0);
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ (resolved.count ("k" + std::to_string (i)), 1u) << i;
    EXPECT_EQ (resolved.count ("k9"), 0u);
    EXPECT_EQ (resolveInherit (parseTable (chain, {}), "c3", 0).count ("k9"), 1u);
}

TEST (RecipeTable, optionsChangeTheirTargetsBeforeInheritanceAndNeverCopyTheirLabel)
{
    const std::string text = "[target]\ntone = plain\nkeep = 1\n"
                             "[child]\ninherit = target\n"
                             "[target]\nsecond = 1\n"
                             "[option  air : target]\nlabel = AIR\ntone = airy\n"
                             "[option later: target]\ntone = later\n"
                             "[option lost: nowhere]\nlost = 1\n"
                             "[option without colon]\nk = 1\n";

    const auto all = parseTable (text, {});
    EXPECT_EQ (namesOf (all), (std::vector<std::string> { "target", "child", "target", "option without colon" }));
    EXPECT_EQ (all[0].values, (KeyValues { { "tone", "later" }, { "keep", "1" } }));
    EXPECT_EQ (all[2].values, (KeyValues { { "second", "1" }, { "tone", "later" } }));
    EXPECT_EQ (resolveInherit (all, "child", 0).at ("tone"), "later");
    EXPECT_EQ (resolveInherit (all, "child", 0).count ("label"), 0u);

    const auto laterOff = parseTable (text, { "later" });
    EXPECT_EQ (resolveInherit (laterOff, "child", 0).at ("tone"), "airy");
    EXPECT_EQ (resolveInherit (laterOff, "child", 0).count ("label"), 0u);

    const auto bothOff = parseTable (text, { "air", "later" });
    EXPECT_EQ (resolveInherit (bothOff, "child", 0).at ("tone"), "plain");
}
