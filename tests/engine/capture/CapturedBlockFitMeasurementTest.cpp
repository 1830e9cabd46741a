#include "CaptureFits.h"
#include "RigPackWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace capture::testing;
using kestruneamp::core::CapturedBlock;

namespace
{
std::filesystem::path written (const std::string& name, const std::string& text)
{
    return kestrune::testing::writeFile (std::filesystem::temp_directory_path() / "fits" / name, text);
}
} // namespace

TEST (CapturedBlockFitMeasurement, aPureDelayIsMeasuredAsItsLagWithoutInversionOrAllPass)
{
    const auto result = CapturedBlock::fitOne (fitAskFor (written ("delay.nam", delayCaptureText (12, 1.0f))));
    ASSERT_EQ (result.size(), 1u);
    const auto& match = result.at ("c.nam");
    EXPECT_EQ (match.lag, 12);
    EXPECT_FALSE (match.invert);
    EXPECT_EQ (match.allpassHz[0], 0.0);
    EXPECT_EQ (match.allpassHz[1], 0.0);
    EXPECT_EQ (match.rate, 48000.0);
}

TEST (CapturedBlockFitMeasurement, aNegatedDelayIsMeasuredAsTheSameLagInverted)
{
    const auto result = CapturedBlock::fitOne (fitAskFor (written ("negated.nam", delayCaptureText (12, -1.0f))));
    ASSERT_EQ (result.size(), 1u);
    EXPECT_EQ (result.at ("c.nam").lag, 12);
    EXPECT_TRUE (result.at ("c.nam").invert);
}

TEST (CapturedBlockFitMeasurement, whatGivesNoEntry)
{
    struct Case
    {
        const char* what;
        std::string text;
        int declaredLag;
    };
    const Case cases[] {
        { "a capture that outputs silence", delayCaptureText (12, 0.0f), 0 },
        { "a capture whose declared lag already explains it", delayCaptureText (12, 1.0f), 12 },
        { "bytes that are no capture", "not a capture", 0 },
        { "a missing file", "", 0 },
    };
    for (const auto& c : cases)
    {
        auto path = std::filesystem::temp_directory_path() / "fits" / "missing.nam";
        if (! c.text.empty())
            path = written ("case.nam", c.text);
        auto ask = fitAskFor (path);
        ask.alignment.lags["c.nam"] = c.declaredLag;
        EXPECT_TRUE (CapturedBlock::fitOne (ask).empty()) << c.what;
    }
}

TEST (CapturedBlockFitMeasurement, aFileNamedTwiceIsMeasuredOnce)
{
    auto ask = fitAskFor (written ("twice.nam", delayCaptureText (3, 1.0f)));
    ask.captures.files.push_back (ask.captures.files.front());
    const auto result = CapturedBlock::fitOne (ask);
    ASSERT_EQ (result.size(), 1u);
    EXPECT_EQ (result.at ("c.nam").lag, 3);
}
