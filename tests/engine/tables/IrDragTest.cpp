#include "tables/IrDrag.h"

#include <gtest/gtest.h>

TEST (IrDrag, aDescriptionCarriesItsPathsOnePerLineAfterThePrefix)
{
    const juce::StringArray paths { "/Users/a/IRs/one.wav", "/Users/a/IRs/Two words/two.aiff" };
    const auto description = kestruneamp::describeIrDrag (paths);

    EXPECT_EQ (description, "kestruneamp-ir:/Users/a/IRs/one.wav\n/Users/a/IRs/Two words/two.aiff");
    EXPECT_EQ (kestruneamp::irDragPaths (description), paths);
}

TEST (IrDrag, onlyADescriptionWithThePrefixCarriesPathsAndEmptyLinesCarryNone)
{
    struct Case
    {
        const char* description;
        juce::StringArray paths;
    };
    const Case cases[] = {
        { "kestruneamp-ir:\n/a.wav\n\n/b.wav\n", { "/a.wav", "/b.wav" } },
        { "kestruneamp-ir:", {} },
        { "/a.wav\n/b.wav", {} },
        { "Kestruneamp-ir:/a.wav", {} },
        { " kestruneamp-ir:/a.wav", {} },
        { "", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (kestruneamp::irDragPaths (c.description), c.paths) << c.description;
}
