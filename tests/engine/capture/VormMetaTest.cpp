#include "capture/Vorm.h"

#include "VormImage.h"

#include <gtest/gtest.h>

using capture::testing::VormImage;

namespace
{
std::map<std::string, std::string> metaOf (const VormImage& image)
{
    const auto bytes = image.bytes();
    return vorm::readMeta (bytes.data(), bytes.size());
}

VormImage withExtension (std::string extension)
{
    VormImage image;
    image.extension = std::move (extension);
    image.text = "{}";
    return image;
}
} // namespace

TEST (VormMeta, writesEveryKindOfValueAsText)
{
    const auto meta = metaOf (withExtension (
        R"({"name":"B-15","on":true,"off":false,"year":1965,"below":-12,"big":18446744073709551615,"level":-18.5,"tiny":1e-9,"none":null,"list":[1,"a"],"obj":{"k":2.0}})"));
    const std::map<std::string, std::string> expected {
        { "name", "B-15" },
        { "on", "true" },
        { "off", "false" },
        { "year", "1965" },
        { "below", "-12" },
        { "big", "18446744073709551615" },
        { "level", "-18.500000" },
        { "tiny", "0.000000" },
        { "none", "null" },
        { "list", R"([1,"a"])" },
        { "obj", R"({"k":2.0})" },
    };
    EXPECT_EQ (meta, expected);
}

TEST (VormMeta, checksNeitherTheReservedByteNorTheEncodingNorTheRestOfTheFile)
{
    auto image = withExtension (R"({"a":"b"})");
    image.reserved = 7;
    image.encoding = 9;
    image.version = 3;
    image.textLength = 1'000'000; // the body is never looked at
    EXPECT_EQ (metaOf (image), (std::map<std::string, std::string> { { "a", "b" } }));
}

TEST (VormMeta, isEmptyWithoutAReadableExtension)
{
    auto versionOne = withExtension ("");
    versionOne.version = 1;
    auto runsPastTheEnd = withExtension (R"({"a":"b"})");
    runsPastTheEnd.extensionLength = 200;
    auto otherMagic = withExtension (R"({"a":"b"})");
    otherMagic.magic = "VORN";

    const struct
    {
        const char* name;
        VormImage image;
    } cases[] = {
        { "version 1", versionOne },
        { "no extension", withExtension ("") },
        { "extension past the end", runsPastTheEnd },
        { "another magic", otherMagic },
        { "not JSON", withExtension (R"({"a":)") },
        { "a comment", withExtension (R"({"a":"b"} // c)") },
        { "an array", withExtension (R"(["a"])") },
        { "nested 129 levels", withExtension (R"({"a":)" + std::string (128, '[') + std::string (128, ']') + "}") },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (metaOf (c.image).empty()) << c.name;

    EXPECT_FALSE (metaOf (withExtension (R"({"a":)" + std::string (127, '[') + std::string (127, ']') + "}")).empty());

    const auto bytes = withExtension (R"({"a":"b"})").bytes();
    EXPECT_TRUE (vorm::readMeta (nullptr, 20).empty());
    EXPECT_TRUE (vorm::readMeta (bytes.data(), 9).empty());
    EXPECT_FALSE (vorm::readMeta (bytes.data(), 10 + 9).empty());
    EXPECT_TRUE (vorm::readMeta (bytes.data(), 10 + 8).empty());
}

TEST (Vorm, recognisesTheMagicAlone)
{
    const std::string text = "VORM";
    EXPECT_TRUE (vorm::isVorm (text.data(), 4));
    EXPECT_FALSE (vorm::isVorm (text.data(), 3));
    EXPECT_FALSE (vorm::isVorm (nullptr, 4));
    EXPECT_FALSE (vorm::isVorm ("VORN", 4));
}
