#include "cabir/DrawnCabinetLabel.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct LabelRow
{
    const char* box;
    int back;
    bool wall;
    const char* cone;
    bool micAOn;
    const char* micAModel;
    bool micBOn;
    const char* micBModel;
    const char* expected; // UTF-8, with the separator written as its bytes
};

// The description a label row stands for.
cabir::State labelledState (const LabelRow& row)
{
    cabir::State s;
    s.box = row.box;
    s.back = row.back;
    s.wall = row.wall;
    s.cone = row.cone;
    s.micA.on = row.micAOn;
    s.micA.model = row.micAModel;
    s.micB.on = row.micBOn;
    s.micB.model = row.micBModel;
    return s;
}
} // namespace

TEST (DrawnCabinetLabel, namesTheBoxBackWallConeAndMicrophones)
{
    // The separator is the bytes 20 C2 B7 20 in every row, also when no microphone is on.
    const LabelRow rows[] = {
        { "1x15-classic", -1, false, "", true, "", false, "", "1x15 \xc2\xb7 RE20" },
        { "4x10-classic", 0, false, "", true, "md421", false, "", "4x10 \xc2\xb7 MD421" },
        { "4x10-classic", 1, false, "", true, "md421", false, "", "4x10 PORTED \xc2\xb7 MD421" },
        { "2x10-classic", 1, false, "", true, "", false, "", "2x10 \xc2\xb7 MD421" },
        { "4x10-plain", -1, false, "", true, "md421", true, "u87", "4x10 \xc2\xb7 MD421+U87" },
        { "4x10-plain", -1, false, "", false, "md421", true, "u87", "4x10 \xc2\xb7 U87" },
        { "4x10-plain", -1, false, "", false, "md421", false, "u87", "4x10 \xc2\xb7 " },
        { "8x10-plain", -1, true, "paper", true, "", false, "", "8x10 WALL PAPER \xc2\xb7 RE20" },
        { "4x12-closed", -1, false, "", true, "sm57", false, "", "4x12-closed \xc2\xb7 SM57" },
        { "4x12-closed", -1, false, "", true, "", false, "", "4x12-closed \xc2\xb7 " },
        { "4x6-neo", -1, false, "", true, "ribbon", false, "", "4x6 \xc2\xb7 RIBBON" },
        { "8x8-round", -1, false, "", true, "", false, "", "8x8 \xc2\xb7 MD421" },
    };
    for (const auto& row : rows)
    {
        const auto label = kestruneamp::drawnCabinetLabel (labelledState (row));
        EXPECT_EQ (label.toStdString(), std::string (row.expected)) << row.box << " back " << row.back;
    }
}

TEST (DrawnCabinetLabel, anAbsentDescriptionGivesNothing)
{
    EXPECT_TRUE (kestruneamp::drawnCabinetLabel (std::nullopt).isEmpty());
}
