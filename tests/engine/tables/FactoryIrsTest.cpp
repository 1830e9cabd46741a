#include "tables/FactoryIrs.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using kestruneamp::choices::factoryIrs;

TEST (FactoryIrs, rowsLieInTheirSetsWithTheFileNumbersTheFactoryDataShips)
{
    const int expectedNumbers[31] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                      17, 18, 19, 20, 21, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12 };

    for (size_t row = 0; row < factoryIrs.size(); ++row)
    {
        const auto& ir = factoryIrs[row];
        EXPECT_STREQ (ir.set, row <= 20 ? "Other" : "Orange PPC212V") << row;
        EXPECT_EQ (std::stoi (std::string (ir.file, 2)), expectedNumbers[row]) << ir.file;
    }
}

TEST (FactoryIrs, everyRowHasAShortCapitalTitleAndTheFileNamedAfterIt)
{
    const std::regex titleForm ("[A-Z0-9]+( [A-Z0-9]+){0,2}");

    for (const auto& ir : factoryIrs)
    {
        const std::string title (ir.title);
        EXPECT_TRUE (std::regex_match (title, titleForm)) << title;
        EXPECT_LE (title.size(), 21u) << title;

        std::string expected = std::string (ir.file, 2) + "-";
        for (char c : title)
            expected += c == ' ' ? '-' : static_cast<char> (std::tolower (c));
        EXPECT_EQ (std::string (ir.file), expected + ".wav");
    }
}

TEST (FactoryIrs, theDefaultRowIsRedGiantAndDarkMatterLeadsTheSecondSet)
{
    EXPECT_EQ (kestruneamp::choices::defaultFactoryIr, 29);
    EXPECT_STREQ (factoryIrs[29].title, "RED GIANT");
    EXPECT_STREQ (factoryIrs[29].file, "11-red-giant.wav");
    EXPECT_STREQ (factoryIrs[21].title, "DARK MATTER");
    EXPECT_STREQ (factoryIrs[21].file, "02-dark-matter.wav");
}
