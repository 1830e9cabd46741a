#include "windscreen/ShaderSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

using namespace kestruneamp::tallowby;

namespace
{
std::string fileText (const std::string& relative)
{
    std::ifstream in (std::string (KESTRUNE_SHADER_DIR) + "/" + relative, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// A path of the resource list whose file is not written yet (the scenes' texts arrive over time).
std::string listedButUnwritten()
{
    for (const auto& entry : shaderPaths())
        if (! std::filesystem::exists (std::filesystem::path (KESTRUNE_SHADER_DIR) / entry.path))
            return entry.path;
    return {};
}

// A loader over texts held by the test.
struct Files
{
    std::map<std::string, std::string, std::less<>> texts;

    ShaderLoader loader()
    {
        return [this] (std::string_view path) -> ShaderBytes {
            const auto found = texts.find (path);
            return found == texts.end() ? ShaderBytes {} : ShaderBytes { found->second.data(), found->second.size() };
        };
    }
};

// Expands a text with the loader and snippets; nullopt-like "<failed>" when expansion fails.
std::string expand (const std::string& text, Files& files, const ShaderSnippets& snippets = {})
{
    std::string output;
    return expandIncludes (output, text.data(), text.size(), files.loader(), snippets, 0) ? output : "<failed>";
}
// The text as a number when it is nothing but a decimal literal (sign, digits, point, exponent).
std::optional<double> literal (std::string_view text)
{
    while (! text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix (1);
    while (! text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix (1);
    if (text.empty() || text.find_first_not_of ("+-0123456789.eE") != std::string_view::npos)
        return std::nullopt;
    const std::string owned (text);
    char* end = nullptr;
    const double value = std::strtod (owned.c_str(), &end);
    return end == owned.c_str() + owned.size() ? std::optional<double> (value) : std::nullopt;
}

// Every smoothstep call of a line whose two edges are literals with the upper one first, as
// "file:line smoothstep(a, b" texts (comments after "//" are left out).
std::vector<std::string> fallingSmoothsteps (const std::string& file, int lineNumber, std::string_view line)
{
    std::vector<std::string> found;
    line = line.substr (0, line.find ("//"));
    for (auto at = line.find ("smoothstep"); at != std::string_view::npos; at = line.find ("smoothstep", at + 1))
    {
        auto open = line.find_first_not_of (' ', at + 10);
        if (open == std::string_view::npos || line[open] != '(')
            continue;
        std::vector<std::string_view> edges;
        int depth = 0;
        auto start = open + 1;
        for (auto i = start; i < line.size() && edges.size() < 2; ++i)
        {
            const char c = line[i];
            if (c == '(')
                ++depth;
            else if (c == ')' && depth-- == 0)
                break;
            else if (c == ',' && depth == 0)
            {
                edges.push_back (line.substr (start, i - start));
                start = i + 1;
            }
        }
        if (edges.size() < 2)
            continue;
        const auto lower = literal (edges[0]), upper = literal (edges[1]);
        if (lower && upper && *lower > *upper)
            found.push_back (file + ":" + std::to_string (lineNumber) + " smoothstep(" + std::string (edges[0]) + "," + std::string (edges[1]));
    }
    return found;
}
} // namespace

TEST (ShaderTexts, noSmoothstepNamesItsUpperEdgeFirst)
{
    // GLSL leaves smoothstep undefined when the first edge is not below the second; a fall is
    // written 1.0 - smoothstep(lower, upper, x).
    EXPECT_EQ (fallingSmoothsteps ("a", 1, "x = smoothstep(1.0, 0.25, r) * smoothstep (0.0, -0.5, y); // smoothstep(1.0, 0.0, z)").size(), 2u);
    EXPECT_TRUE (fallingSmoothsteps ("a", 1, "x = smoothstep(0.0, f(1.0, 0.0), r) + smoothstep(size, 0.0, r) + smoothstep(-1e-3, 2.5e-1, r);").empty());

    std::vector<std::string> found;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator (KESTRUNE_SHADER_DIR))
    {
        if (! entry.is_regular_file())
            continue;
        ++files;
        std::ifstream in (entry.path());
        std::string line;
        for (int number = 1; std::getline (in, line); ++number)
            for (auto& text : fallingSmoothsteps (std::filesystem::relative (entry.path(), KESTRUNE_SHADER_DIR).string(), number, line))
                found.push_back (std::move (text));
    }
    EXPECT_GT (files, 50);
    EXPECT_EQ (found, std::vector<std::string>());
}

TEST (ShaderPaths, followTheResourceListEntryForEntryWithItsIdentifiers)
{
    const auto table = shaderPaths();
    ASSERT_EQ (table.size(), 119u);
    const struct
    {
        std::size_t index;
        const char* path;
        const char* identifier;
    } expected[] = {
        { 0, "sky.frag", "sky_frag" },
        { 3, "common/hcell.glsl", "hcell_glsl" },
        { 5, "common/ih.glsl", "ih_glsl" },
        { 6, "common/sky.vert", "sky_vert2" },
        { 7, "common/sq.glsl", "sq_glsl" },
        { 20, "quor/common.glsl", "common_glsl" },
        { 101, "walker/burst.frag", "burst_frag" },
        { 113, "walker/sky.frag", "sky_frag5" },
        { 118, "walker/spore.vert", "spore_vert" },
    };
    for (const auto& e : expected)
    {
        EXPECT_STREQ (table[e.index].path, e.path) << e.index;
        EXPECT_STREQ (table[e.index].identifier, e.identifier) << e.index;
    }
}

TEST (ShaderResources, areFoundByPathWhenWrittenAndNameTheirOwnFile)
{
    for (const char* path : { "common/ih.glsl", "common/hcell.glsl", "common/hs.glsl", "common/sq.glsl" })
    {
        const auto found = findShaderResource (path);
        ASSERT_GT (found.size, 0u) << path;
        EXPECT_EQ (std::string (found.data, found.size), fileText (path)) << path;
    }
    // Listed but not written (left out of the set), not listed, and a listed name in another folder.
    const auto unwritten = listedButUnwritten();
    ASSERT_NE (unwritten, "");
    for (const std::string path : { unwritten, std::string ("ih.glsl"), std::string ("walker/ih.glsl"), std::string(), std::string ("common/ih.glsl/") })
        EXPECT_EQ (findShaderResource (path).size, 0u) << path;

    // A table entry whose path ends in another file name than the resource was made from.
    const ShaderPath renamed[] = { { "common/other.glsl", "ih_glsl" }, { "common/ih.glsl", "ih_glsl" } };
    EXPECT_EQ (findShaderResource ("common/other.glsl", renamed).size, 0u);
    EXPECT_GT (findShaderResource ("common/ih.glsl", renamed).size, 0u);
}

TEST (ShaderIncludes, expandQuotedFilesAndSnippetsInPlaceOfTheirLines)
{
    Files files;
    files.texts["a.glsl"] = "float a;\n";
    files.texts["b.glsl"] = "#include \"a.glsl\"\nfloat b;"; // its last line has no newline
    const ShaderSnippets snippets = { { "defs", "#define N 4" }, { "defs2", "#define M 5\n" } };

    const struct
    {
        const char* text;
        const char* expanded;
    } cases[] = {
        { "void main() {}\n", "void main() {}\n" },
        { "#include \"a.glsl\"\nx;\n", "float a;\nx;\n" },
        { "#include \"b.glsl\"\nx;", "float a;\nfloat b;x;" },
        // A snippet takes the line's place without the line's newline.
        { "#include <defs>\nx;\n", "#define N 4x;\n" },
        { "#include <defs2>\nx;\n", "#define M 5\nx;\n" },
        // Not an include line: the word followed by another character, or a shorter line.
        { "#includeX \"a.glsl\"\n", "#includeX \"a.glsl\"\n" },
        { "#include\n", "#include\n" },
        // Failures: a missing snippet or file, fewer than three bytes after the word, anything else.
        { "#include <nothing>\n", "<failed>" },
        { "#include \"none.glsl\"\n", "<failed>" },
        { "#include <>\n", "<failed>" },
        { "#include \"\"\n", "<failed>" },
        { "#include a\n", "<failed>" },
        { "#include a.glsl\n", "<failed>" },
        { "#include <defs\n", "<failed>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (expand (c.text, files, snippets), c.expanded) << c.text;
}

TEST (ShaderIncludes, nestEightDeepButNotNine)
{
    // The text includes f1, f1 includes f2, ... down to the given depth, whose file holds the text.
    const auto chain = [] (int levels) {
        Files files;
        for (int i = 1; i < levels; ++i)
            files.texts["f" + std::to_string (i)] = "#include \"f" + std::to_string (i + 1) + "\"\n";
        files.texts["f" + std::to_string (levels)] = "end\n";
        return files;
    };
    auto eight = chain (8), nine = chain (9);
    EXPECT_EQ (expand ("#include \"f1\"\n", eight), "end\n");
    EXPECT_EQ (expand ("#include \"f1\"\n", nine), "<failed>");
}

TEST (ShaderIncludes, aQuotedIncludeWithoutALoaderFails)
{
    const std::string text = "#include \"a.glsl\"\n";
    std::string output;
    EXPECT_FALSE (expandIncludes (output, text.data(), text.size(), nullptr, {}, 0));
}

TEST (LoadShader, expandsTheSharedFunctionsOnceAndGivesNothingForAMissingPath)
{
    const auto cell = loadShader ("common/hcell.glsl");
    EXPECT_EQ (cell.find ("#include"), std::string::npos);
    EXPECT_NE (cell.find ("uint ih(uint x)"), std::string::npos);
    EXPECT_NE (cell.find ("float hcell(ivec2 c, uint s)"), std::string::npos);

    EXPECT_EQ (loadShader (listedButUnwritten()), "");
    EXPECT_EQ (loadShader ("common/missing.glsl"), "");
    EXPECT_EQ (loadShader ("common/ih.glsl", { { "unused", "" } }), fileText ("common/ih.glsl"));
}
