#include "capture/VormCatalog.h"

#include "RigPackWriter.h"

#include <gtest/gtest.h>

using kestruneamp::device::readVormCatalog;

namespace
{
wendmark::rigplayer::TextMap catalogOf (const std::string& bytes)
{
    return readVormCatalog (bytes.data(), bytes.size());
}
} // namespace

TEST (VormCatalog, givesEveryEntryAsTextInItsOwnForm)
{
    const auto entries = catalogOf (kestrune::testing::vormBytes (
        R"({"s": "007", "b": true, "i": -1972, "u": 18446744073709551615, "f": -18.5, "n": null, "a": [1, 2], "o": {"k": 1}})"));

    EXPECT_EQ (entries, (wendmark::rigplayer::TextMap { { "a", "[1,2]" },
                                                        { "b", "true" },
                                                        { "f", "-18.500000" },
                                                        { "i", "-1972" },
                                                        { "n", "null" },
                                                        { "o", "{\"k\":1}" },
                                                        { "s", "007" },
                                                        { "u", "18446744073709551615" } }));
}

TEST (VormCatalog, anythingButAReadableExtensionGivesNoEntries)
{
    using kestrune::testing::vormBytes;
    auto cut = vormBytes (R"({"a": 1})");
    cut.resize (12); // the extension runs past the end

    std::string nested (129, '[');
    nested += std::string (129, ']');

    const std::pair<const char*, std::string> cases[] = {
        { "version 1", vormBytes ("", 1) },
        { "an empty extension", vormBytes ("") },
        { "another magic", "VORN" + vormBytes (R"({"a": 1})").substr (4) },
        { "a cut extension", cut },
        { "text that is no JSON", vormBytes ("{a: 1}") },
        { "a comment", vormBytes ("{} // x") },
        { "too deep", vormBytes (R"({"a": )" + nested + "}") },
        { "an array", vormBytes ("[1]") },
        { "fewer than ten bytes", "VORM\x02" },
    };

    for (const auto& [what, bytes] : cases)
        EXPECT_TRUE (catalogOf (bytes).empty()) << what;
    EXPECT_TRUE (readVormCatalog (nullptr, 100).empty());
}
