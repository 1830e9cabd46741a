#include "capture/Vorm.h"

#include "VormImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using capture::testing::float16Payload;
using capture::testing::float32Payload;
using capture::testing::VormImage;

namespace
{
// Two tensors, values exact in binary16 so that every encoding holds the same numbers.
const std::vector<float> firstTensor { 0.5f, -1.25f, 2.0f };
const std::vector<float> secondTensor { -0.0f, 65504.0f };
const std::vector<std::uint16_t> halves { 0x3800, 0xBD00, 0x4000, 0x8000, 0x7BFF };

const std::string modelText =
    R"({"architecture":"CaptureTestFir","config":{"taps":3},"nested":[{"weights":1}],"sample_rate":48000,"version":"0.5.4","weights":0})";

VormImage wellFormed (std::uint8_t version, std::uint8_t encoding, std::uint8_t flags)
{
    VormImage image;
    image.version = version;
    image.encoding = encoding;
    image.flags = flags;
    image.extension = version >= 2 ? R"({"name":"Test"})" : "";
    image.text = modelText;
    image.sizes = { 3, 2 };
    std::vector<float> all = firstTensor;
    all.insert (all.end(), secondTensor.begin(), secondTensor.end());
    const bool planes = (flags & 1) != 0;
    image.payload = encoding == 0 ? float32Payload (all, planes) : float16Payload (halves, planes);
    return image;
}

std::optional<vorm::Decoded> decodeImage (const VormImage& image, std::size_t maxWeights = vorm::loaderMaxWeights)
{
    const auto bytes = image.bytes();
    return vorm::decode (bytes.data(), bytes.size(), maxWeights);
}

std::vector<std::uint8_t> unpackImage (const VormImage& image, std::size_t maxTextBytes = vorm::maxUnpackedTextBytes)
{
    const auto bytes = image.bytes();
    return vorm::unpack (bytes.data(), bytes.size(), maxTextBytes);
}

std::string nested (int levels)
{
    return R"({"architecture":"x","weights":0,"deep":)" + std::string (static_cast<std::size_t> (levels - 1), '[')
           + std::string (static_cast<std::size_t> (levels - 1), ']') + "}";
}

struct Fault
{
    const char* name;
    std::function<void (VormImage&)> apply;
};
} // namespace

TEST (VormDecode, readsEveryVersionEncodingAndPlaneLayoutIntoTheSameTensors)
{
    for (const std::uint8_t version : { 1, 2 })
        for (const std::uint8_t encoding : { 0, 1 })
            for (const std::uint8_t flags : { 0x00, 0x01, 0xFE, 0xFF }) // other flag bits are ignored
            {
                SCOPED_TRACE (testing::Message() << "version " << int (version) << " encoding " << int (encoding) << " flags "
                                                 << int (flags));
                const auto decoded = decodeImage (wellFormed (version, encoding, flags));
                ASSERT_TRUE (decoded.has_value());
                ASSERT_EQ (decoded->tensors.size(), 2u);
                EXPECT_EQ (decoded->tensors[0], firstTensor);
                EXPECT_EQ (decoded->tensors[1], secondTensor);
                EXPECT_TRUE (std::signbit (decoded->tensors[1][0]));
                EXPECT_EQ (decoded->document.at ("weights"), 0);
                EXPECT_EQ (decoded->weightsOf (decoded->document), &decoded->tensors[0]);
                EXPECT_EQ (decoded->weightsOf (decoded->document.at ("nested").at (0)), &decoded->tensors[1]);
            }
}

TEST (VormDecode, widensBinary16InfinitiesAndNansWithoutJudgingThem)
{
    auto image = wellFormed (2, 1, 0);
    image.sizes = { 3, 2 };
    image.payload = float16Payload ({ 0x7C00, 0xFC00, 0x7E00, 0x0001, 0x8000 }, false);
    const auto decoded = decodeImage (image);
    ASSERT_TRUE (decoded.has_value());
    EXPECT_EQ (decoded->tensors[0][0], std::numeric_limits<float>::infinity());
    EXPECT_EQ (decoded->tensors[0][1], -std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isnan (decoded->tensors[0][2]));
    EXPECT_EQ (decoded->tensors[1][0], std::ldexp (1.0f, -24));
}

// Every fault a header or table can have is refused by both readers.
TEST (VormDecode, refusesEveryBrokenHeaderAndTableInDecodeAndUnpack)
{
    const Fault faults[] = {
        { "other magic", [] (VormImage& i) { i.magic = "VORN"; } },
        { "version 0", [] (VormImage& i) { i.version = 0; } },
        { "version 3", [] (VormImage& i) { i.version = 3; } },
        { "reserved byte set", [] (VormImage& i) { i.reserved = 1; } },
        { "encoding 2", [] (VormImage& i) { i.encoding = 2; } },
        { "extension past the end", [] (VormImage& i) { i.extensionLength = 60000; } },
        { "model text past the end", [] (VormImage& i) { i.textLength = 100000; } },
        { "more tensor sizes than bytes", [] (VormImage& i) { i.count = 1000; } },
        { "one byte after the payload", [] (VormImage& i) { i.payload.push_back (0); } },
        { "one payload byte missing", [] (VormImage& i) { i.payload.pop_back(); } },
        { "one element missing", [] (VormImage& i) { i.payload.resize (i.payload.size() - 4); } },
        { "sizes add up to one element more", [] (VormImage& i) { i.sizes = { 3, 3 }; } },
        { "sizes add up to one element less", [] (VormImage& i) { i.sizes = { 3, 1 }; } },
        { "sizes far beyond the payload", [] (VormImage& i) { i.sizes = { 0xFFFFFFFFu, 6 }; } },
        { "model text is not JSON", [] (VormImage& i) { i.text = R"({"weights":0,)"; } },
        { "model text with a comment", [] (VormImage& i) { i.text = R"({"weights":0 /* c */})"; } },
        { "model text nested 129 levels", [] (VormImage& i) { i.text = nested (129); } },
        { "reference past the last tensor", [] (VormImage& i) { i.text = R"({"weights":5})"; } },
        { "negative reference", [] (VormImage& i) { i.text = R"({"a":{"weights":-1}})"; } },
    };
    for (const auto& fault : faults)
    {
        auto image = wellFormed (2, 0, 1);
        fault.apply (image);
        EXPECT_FALSE (decodeImage (image).has_value()) << fault.name;
        EXPECT_TRUE (unpackImage (image).empty()) << fault.name;
    }
}

TEST (VormDecode, refusesBuffersTooShortForTheirHeader)
{
    const auto bytes = wellFormed (2, 0, 0).bytes();
    EXPECT_FALSE (vorm::decode (nullptr, 100, 1000).has_value());
    EXPECT_TRUE (vorm::unpack (nullptr, 100, 1000).empty());
    for (const std::size_t size : { 0, 4, 7, 8, 9, 12 })
    {
        EXPECT_FALSE (vorm::decode (bytes.data(), size, 1000).has_value()) << size;
        EXPECT_TRUE (vorm::unpack (bytes.data(), size, 1000).empty()) << size;
    }
}

TEST (VormDecode, acceptsModelTextNested128LevelsDeep)
{
    auto image = wellFormed (2, 0, 0);
    image.text = nested (128);
    EXPECT_TRUE (decodeImage (image).has_value());
    EXPECT_FALSE (unpackImage (image).empty());
}

TEST (VormDecode, countsEveryReferenceAgainstTheWeightLimit)
{
    auto image = wellFormed (2, 0, 0);
    EXPECT_TRUE (decodeImage (image, 5).has_value());
    EXPECT_FALSE (decodeImage (image, 4).has_value()) << "the payload holds 5 weights";

    image.text = R"({"a":{"weights":0},"b":{"weights":0},"weights":1})"; // 3 + 3 + 2 referenced
    EXPECT_TRUE (decodeImage (image, 8).has_value());
    EXPECT_FALSE (decodeImage (image, 7).has_value());
}

TEST (VormDecode, refusesAPayloadBeyondTheWeightLimitHoweverLittleOfItIsReferenced)
{
    auto image = wellFormed (2, 0, 0);
    image.text = R"({"weights":1})"; // 2 of the payload's 5 weights referenced
    EXPECT_TRUE (decodeImage (image, 5).has_value());
    EXPECT_FALSE (decodeImage (image, 4).has_value());
}

TEST (VormDecode, weightsOfFindsOnlyValidIntegerReferences)
{
    const auto decoded = decodeImage (wellFormed (2, 0, 0));
    ASSERT_TRUE (decoded.has_value());
    for (const char* value : { R"([1])", R"({"x":0})", R"({"weights":1.0})", R"({"weights":"0"})", R"({"weights":2})",
                               R"({"weights":-1})", R"({"weights":18446744073709551615})" })
        EXPECT_EQ (decoded->weightsOf (nlohmann::json::parse (value)), nullptr) << value;
    EXPECT_EQ (decoded->weightsOf (nlohmann::json::parse (R"({"weights":1})")), &decoded->tensors[1]);
}

TEST (VormDecode, refillReplacesReferencesAndReportsTheOnesOutOfRange)
{
    const auto decoded = decodeImage (wellFormed (2, 0, 0));
    ASSERT_TRUE (decoded.has_value());

    auto document = nlohmann::json::parse (R"({"a":[{"weights":1}],"weights":0,"other":{"weights":[7]}})");
    EXPECT_TRUE (decoded->refill (document));
    EXPECT_EQ (document, nlohmann::json::parse (R"({"a":[{"weights":[-0.0,65504.0]}],"weights":[0.5,-1.25,2.0],"other":{"weights":[7]}})"));

    auto broken = nlohmann::json::parse (R"({"a":{"weights":5},"weights":0})");
    EXPECT_FALSE (decoded->refill (broken));
    EXPECT_EQ (broken.at ("a").at ("weights"), 5);
    EXPECT_TRUE (broken.at ("weights").is_array());
}
