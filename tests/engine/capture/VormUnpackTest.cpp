#include "capture/Vorm.h"

#include "AllocationCounter.h"
#include "VormImage.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using capture::testing::float16Payload;
using capture::testing::float32Payload;
using capture::testing::VormImage;
using kestrune::testing::ScopedAllocationCounter;

namespace
{
VormImage oneTensor (std::vector<float> values)
{
    VormImage image;
    image.version = 1;
    image.text = R"({"version":"0.5.4","weights":0})";
    image.sizes = { static_cast<std::uint32_t> (values.size()) };
    image.payload = float32Payload (values, false);
    return image;
}

// A JSON array of n objects that all name tensor 0.
std::string referencesToTensorZero (int n)
{
    std::string text (1, '[');
    for (int i = 0; i < n; ++i)
    {
        if (i > 0)
            text.push_back (',');
        text.append (R"({"weights":0})");
    }
    text.push_back (']');
    return text;
}

std::string unpackText (const VormImage& image, std::size_t limit = vorm::maxUnpackedTextBytes)
{
    const auto bytes = image.bytes();
    const auto text = vorm::unpack (bytes.data(), bytes.size(), limit);
    return { text.begin(), text.end() };
}
} // namespace

TEST (VormUnpack, writesTheModelTextWithEveryReferenceFilledIn)
{
    auto image = oneTensor ({ 0.5f, -3.0f, 1e-3f });
    image.text = R"({"b":{"weights":0},"a":[{"weights":0}],"weights":0,"sample_rate":48000})";
    EXPECT_EQ (unpackText (image), R"({"a":[{"weights":[0.5,-3.0,0.0010000000474974513]}],"b":{"weights":[0.5,-3.0,0.0010000000474974513]},"sample_rate":48000,"weights":[0.5,-3.0,0.0010000000474974513]})");
}

TEST (VormUnpack, readsAVersionOneFileWithoutExtension)
{
    EXPECT_EQ (unpackText (oneTensor ({ 1.0f })), R"({"version":"0.5.4","weights":[1.0]})");
}

TEST (VormUnpack, refusesWeightsThatAreNotFinite)
{
    EXPECT_TRUE (unpackText (oneTensor ({ 1.0f, std::numeric_limits<float>::infinity() })).empty());
    EXPECT_TRUE (unpackText (oneTensor ({ std::numeric_limits<float>::quiet_NaN() })).empty());

    auto half = oneTensor ({});
    half.encoding = 1;
    half.flags = 1;
    half.sizes = { 2 };
    half.payload = float16Payload ({ 0x3C00, 0x7C00 }, true);
    EXPECT_TRUE (unpackText (half).empty());
    half.payload = float16Payload ({ 0x3C00, 0x4000 }, true);
    EXPECT_EQ (unpackText (half), R"({"version":"0.5.4","weights":[1.0,2.0]})");
}

TEST (VormUnpack, keepsTheTextWithinItsLimit)
{
    const auto image = oneTensor ({ 1.0f, 2.0f });
    const std::string full = R"({"version":"0.5.4","weights":[1.0,2.0]})";
    EXPECT_EQ (unpackText (image, full.size()), full);
    EXPECT_TRUE (unpackText (image, full.size() - 1).empty());

    // A tensor named by many references would print far past the limit; it is refused before its
    // million numbers are built, within the limit's memory.
    auto repeated = oneTensor (std::vector<float> (1000, 0.0f));
    repeated.text = referencesToTensorZero (1000);
    {
        ScopedAllocationCounter counter;
        EXPECT_TRUE (unpackText (repeated, 1'000'000).empty());
        if (kestrune::testing::allocationCountingWorks())
        {
            EXPECT_LT (counter.bytes(), 1'000'000);
        }
    }
    EXPECT_FALSE (unpackText (repeated, 5'000'000).empty());
}

TEST (VormUnpack, refusesAFileFarLargerThanItsTextLimitUnread)
{
    // A short text and a long payload no reference names: only the size rule can refuse it.
    auto image = oneTensor (std::vector<float> (2000, 1.0f));
    image.text = R"({"version":"0.5.4"})";
    const auto bytes = image.bytes();
    const std::size_t body = bytes.size() - 8;
    EXPECT_EQ (unpackText (image, body - 4096), image.text);
    EXPECT_TRUE (vorm::unpack (bytes.data(), bytes.size(), body - 4097).empty());
}
