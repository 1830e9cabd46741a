#include "capture/Vorm.h"

#include "ModelFixtures.h"
#include "VormImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using capture::testing::float16Payload;
using capture::testing::float32Payload;
using capture::testing::VormImage;
using nlohmann::json;

namespace
{
std::vector<std::uint8_t> packText (const std::string& text, const vorm::PackOptions& options = {})
{
    return vorm::pack (text.data(), text.size(), options);
}

json unpackToJson (const std::vector<std::uint8_t>& container)
{
    const auto text = vorm::unpack (container.data(), container.size(), vorm::maxUnpackedTextBytes);
    EXPECT_FALSE (text.empty());
    return json::parse (text.begin(), text.end());
}

// binary16 rounding by arithmetic, independent of the codec's bit handling: the value scaled to
// its half-precision unit and rounded to nearest even in the default rounding mode.
float roundedToHalf (float value)
{
    if (value == 0.0f)
        return value;
    const int exponent = std::max (std::ilogb (value), -14);
    const double unit = std::ldexp (1.0, exponent - 10);
    return static_cast<float> (std::copysign (std::nearbyint (std::abs (value) / unit) * unit, value));
}

// The model object with every weight passed through round.
json withRoundedWeights (json value, float (*round) (float))
{
    if (value.is_object())
    {
        for (auto& [name, member] : value.items())
        {
            if (name == "weights" && member.is_array())
                for (auto& w : member)
                    w = static_cast<double> (round (w.get<float>()));
            else
                member = withRoundedWeights (member, round);
        }
    }
    else if (value.is_array())
    {
        for (auto& element : value)
            element = withRoundedWeights (element, round);
    }
    return value;
}
} // namespace

// The writer's bytes, field by field, equal what the independent test writer produces.
TEST (VormPack, writesTheDocumentedLayoutForEveryEncodingAndPlaneChoice)
{
    const std::string text = R"({"b":{"weights":[1.5,-2]},"a":[{"weights":[0.25]}],"version":"0.5.4","weights":[]})";
    const std::vector<float> values { 0.25f, 1.5f, -2.0f }; // "a" before "b", then the top-level array
    for (const bool planes : { false, true })
        for (const auto encoding : { vorm::Encoding::Float32, vorm::Encoding::Float16 })
        {
            vorm::PackOptions options;
            options.bytePlanes = planes;
            options.encoding = encoding;

            VormImage expected;
            expected.encoding = static_cast<std::uint8_t> (encoding);
            expected.flags = planes ? 1 : 0;
            expected.text = R"({"a":[{"weights":0}],"b":{"weights":1},"version":"0.5.4","weights":2})";
            expected.sizes = { 1, 2, 0 };
            expected.payload = encoding == vorm::Encoding::Float32 ? float32Payload (values, planes)
                                                                   : float16Payload ({ 0x3400, 0x3E00, 0xC000 }, planes);
            EXPECT_EQ (packText (text, options), expected.bytes()) << "planes " << planes << " encoding " << int (encoding);
        }
}

TEST (VormPack, numbersSubModelWeightsBeforeTheTopLevelWeights)
{
    const auto container = nam::testing::makeContainer (
        { .submodels = { { 0.5, nam::testing::makeLinear ({ .receptiveField = 3 }, 1) },
                         { 1.0, nam::testing::makeLinear ({ .receptiveField = 5 }, 2) } } });
    const auto packed = packText (container.text());
    const auto decoded = vorm::decode (packed.data(), packed.size(), vorm::loaderMaxWeights);
    ASSERT_TRUE (decoded.has_value());
    const auto& submodels = decoded->document.at ("config").at ("submodels");
    EXPECT_EQ (submodels.at (0).at ("model").at ("weights"), 0);
    EXPECT_EQ (submodels.at (1).at ("model").at ("weights"), 1);
    EXPECT_EQ (decoded->document.at ("weights"), 2);
    EXPECT_EQ (decoded->tensors.at (1), container.model.at ("config").at ("submodels").at (1).at ("model").at ("weights").get<std::vector<float>>());
}

TEST (VormPack, convertsCatalogEntriesAndReadMetaGivesTheTextsBack)
{
    vorm::PackOptions options;
    options.meta = { { "year", "1972" }, { "serial", "007" }, { "tube", "true" }, { "maker", "Ampeg" }, { "empty", "" }, { "zero", "0" }, { "huge", "18446744073709551616" }, { "max", "9223372036854775807" } };
    const auto packed = packText (nam::testing::makeLinear ({ .receptiveField = 4 }, 3).text(), options);
    ASSERT_FALSE (packed.empty());

    const auto document = unpackToJson (packed);
    const auto& metadata = document.at ("metadata");
    EXPECT_EQ (metadata.at ("year"), 1972);
    EXPECT_EQ (metadata.at ("serial"), "007");
    EXPECT_EQ (metadata.at ("tube"), true);
    EXPECT_EQ (metadata.at ("maker"), "Ampeg");
    EXPECT_EQ (metadata.at ("empty"), "");
    EXPECT_EQ (metadata.at ("zero"), 0);
    EXPECT_EQ (metadata.at ("huge"), "18446744073709551616");
    EXPECT_EQ (metadata.at ("max"), 9223372036854775807LL);
    EXPECT_EQ (metadata.at ("loudness"), -18.0) << "entries already in the metadata stay";

    EXPECT_EQ (vorm::readMeta (packed.data(), packed.size()), options.meta);
}

TEST (VormPack, aCatalogTooLongForTheExtensionStillReachesTheMetadata)
{
    vorm::PackOptions options;
    options.meta = { { "notes", std::string (70000, 'x') } };
    const auto packed = packText (nam::testing::makeLinear ({ .receptiveField = 2 }, 3).text(), options);
    ASSERT_FALSE (packed.empty());
    EXPECT_EQ (packed[8], 0);
    EXPECT_EQ (packed[9], 0);
    EXPECT_TRUE (vorm::readMeta (packed.data(), packed.size()).empty());
    EXPECT_EQ (unpackToJson (packed).at ("metadata").at ("notes").get<std::string>().size(), 70000u);
}

TEST (VormPack, refusesWhatCannotBeStored)
{
    vorm::PackOptions half;
    half.encoding = vorm::Encoding::Float16;
    vorm::PackOptions unknownEncoding;
    unknownEncoding.encoding = static_cast<vorm::Encoding> (2);
    vorm::PackOptions withMeta;
    withMeta.meta = { { "a", "b" } };
    vorm::PackOptions badUtf8Meta;
    badUtf8Meta.meta = { { "a", "\xff\xfe" } };

    const struct
    {
        const char* name;
        std::string text;
        vorm::PackOptions options;
    } cases[] = {
        { "not JSON", R"({"weights":[1,)", {} },
        { "a comment", R"({"weights":[1]} // c)", {} },
        { "nested 129 levels", std::string (129, '[') + std::string (129, ']'), {} },
        { "an integer weights member", R"({"weights":3})", {} },
        { "a weight beyond the float range", R"({"weights":[1e39]})", {} },
        { "a weight too large for binary16", R"({"weights":[70000]})", half },
        { "an unknown encoding", R"({"weights":[1]})", unknownEncoding },
        { "catalog entries for a document that is no object", R"([1,2])", withMeta },
        { "catalog text that is not UTF-8", R"({"weights":[1]})", badUtf8Meta },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (packText (c.text, c.options).empty()) << c.name;

    EXPECT_FALSE (packText (R"({"weights":[70000]})").empty()) << "float32 holds it";
    EXPECT_FALSE (packText (std::string (128, '[') + std::string (128, ']')).empty());
}

TEST (VormPack, walksIntoWeightsThatAreNoNumberArray)
{
    const auto packed = packText (R"({"weights":[true,{"weights":[1]}],"x":{"weights":"text"}})");
    const auto decoded = vorm::decode (packed.data(), packed.size(), 100);
    ASSERT_TRUE (decoded.has_value());
    EXPECT_EQ (decoded->document, json::parse (R"({"weights":[true,{"weights":0}],"x":{"weights":"text"}})"));
}

TEST (VormPack, roundTripsEveryStandardFixtureThroughUnpack)
{
    vorm::PackOptions options;
    options.meta = { { "gain", "5" } };
    for (const auto& [name, fixture] : nam::testing::standardFixtures())
        for (const bool planes : { false, true })
            for (const auto encoding : { vorm::Encoding::Float32, vorm::Encoding::Float16 })
            {
                SCOPED_TRACE (name + (planes ? " planes" : "") + (encoding == vorm::Encoding::Float16 ? " binary16" : ""));
                options.bytePlanes = planes;
                options.encoding = encoding;
                const auto packed = packText (fixture.text(), options);
                ASSERT_FALSE (packed.empty());

                auto expected = fixture.model;
                expected["metadata"]["gain"] = 5;
                if (encoding == vorm::Encoding::Float16)
                    expected = withRoundedWeights (expected, roundedToHalf);
                EXPECT_EQ (unpackToJson (packed), expected);
            }
}

TEST (VormPack, binary16RoundsTo65504AtTheTopOfItsRange)
{
    vorm::PackOptions half;
    half.encoding = vorm::Encoding::Float16;
    const auto packed = packText (R"({"weights":[65519,-65519,1e-9]})", half);
    EXPECT_EQ (unpackToJson (packed).at ("weights"), json::parse ("[65504.0,-65504.0,0.0]"));
}
