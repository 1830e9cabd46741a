#include "windscreen/ShaderSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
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

// What the text of a smoothstep edge fixes: a constant plus weighted terms it cannot know
// (uniforms, inputs, locals, calls). Two edges compare where their unknown terms cancel:
// "rim + 4.0" lies below "rim + 12.0" whatever rim is.
struct EdgeValue
{
    double constant = 0.0;
    std::map<std::string, double> terms;

    bool isConstant() const { return terms.empty(); }
    EdgeValue& add (const EdgeValue& other, double weight)
    {
        constant += weight * other.constant;
        for (const auto& [term, w] : other.terms)
            if (const double sum = (terms[term] += weight * w); std::abs (sum) < 1e-12)
                terms.erase (term);
        return *this;
    }
};

using ShaderConstants = std::map<std::string, double, std::less<>>;

// Reads an edge's text: decimal literals, the named constants given, + - * / and parentheses, and
// the scalar splat of a constructor (vec3(0.5)). Anything else is a term of its own, by its text.
class EdgeReader
{
public:
    EdgeReader (std::string_view text, const ShaderConstants& constants)
        : text (text), constants (constants) {}

    // The value, or nothing when the text is not one whole expression.
    std::optional<EdgeValue> read()
    {
        auto value = sum();
        skipSpace();
        return value && at == text.size() ? value : std::nullopt;
    }

private:
    std::string_view text;
    const ShaderConstants& constants;
    std::size_t at = 0;

    void skipSpace()
    {
        while (at < text.size() && std::isspace (static_cast<unsigned char> (text[at])))
            ++at;
    }
    bool take (char c)
    {
        skipSpace();
        if (at < text.size() && text[at] == c)
            return ++at, true;
        return false;
    }
    static EdgeValue term (std::string_view written)
    {
        std::string key;
        for (const char c : written)
            if (! std::isspace (static_cast<unsigned char> (c)))
                key += c;
        EdgeValue value;
        value.terms[key] = 1.0;
        return value;
    }

    std::optional<EdgeValue> sum()
    {
        auto value = product();
        while (value)
        {
            const double sign = take ('+') ? 1.0 : take ('-') ? -1.0
                                                              : 0.0;
            if (sign == 0.0)
                break;
            const auto next = product();
            if (! next)
                return std::nullopt;
            value->add (*next, sign);
        }
        return value;
    }

    std::optional<EdgeValue> product()
    {
        skipSpace();
        const auto from = at;
        auto value = factor();
        while (value)
        {
            const bool times = take ('*');
            if (! times && ! take ('/'))
                break;
            const auto next = factor();
            if (! next)
                return std::nullopt;
            if (times && value->isConstant())
                value = EdgeValue {}.add (*next, value->constant);
            else if (next->isConstant() && next->constant != 0.0)
                value = EdgeValue {}.add (*value, times ? next->constant : 1.0 / next->constant);
            else
                value = term (text.substr (from, at - from));
        }
        return value;
    }

    std::optional<EdgeValue> factor()
    {
        skipSpace();
        if (take ('-') || take ('+'))
        {
            const bool negative = text[at - 1] == '-';
            auto value = factor();
            return value ? std::optional (EdgeValue {}.add (*value, negative ? -1.0 : 1.0)) : std::nullopt;
        }
        if (take ('('))
        {
            auto value = sum();
            return value && take (')') ? value : std::nullopt;
        }
        const auto from = at;
        if (at < text.size() && (std::isdigit (static_cast<unsigned char> (text[at])) || text[at] == '.'))
        {
            const std::string rest (text.substr (at));
            char* end = nullptr;
            const double number = std::strtod (rest.c_str(), &end);
            at += static_cast<std::size_t> (end - rest.c_str());
            return at > from ? std::optional (EdgeValue { number, {} }) : std::nullopt;
        }
        while (at < text.size() && (std::isalnum (static_cast<unsigned char> (text[at])) || text[at] == '_'))
            ++at;
        if (at == from)
            return std::nullopt;
        const auto name = text.substr (from, at - from);
        // A call, a member or an element makes a term of its own; a constructor of one argument
        // is that argument (a vector's every component).
        std::string_view arguments;
        int postfix = 0;
        for (skipSpace(); at < text.size() && (text[at] == '(' || text[at] == '[' || text[at] == '.'); skipSpace())
        {
            const auto groupFrom = at;
            if (text[at] == '.')
                for (++at; at < text.size() && (std::isalnum (static_cast<unsigned char> (text[at])) || text[at] == '_');)
                    ++at;
            else
                for (int depth = 0; at < text.size();)
                {
                    const char c = text[at++];
                    depth += (c == '(' || c == '[') ? 1 : (c == ')' || c == ']') ? -1
                                                                                 : 0;
                    if (depth == 0)
                        break;
                }
            if (postfix++ == 0 && text[groupFrom] == '(')
                arguments = text.substr (groupFrom + 1, at - groupFrom - 2);
        }
        if (postfix > 0)
        {
            static const std::string_view constructors[] = { "float", "int", "vec2", "vec3", "vec4" };
            if (postfix == 1 && arguments.data() != nullptr && arguments.find (',') == std::string_view::npos
                && std::find (std::begin (constructors), std::end (constructors), name) != std::end (constructors))
                if (auto value = EdgeReader (arguments, constants).read())
                    return value;
            return term (text.substr (from, at - from));
        }
        if (const auto known = constants.find (name); known != constants.end())
            return EdgeValue { known->second, {} };
        return term (name);
    }
};

// The text without its comments, newlines kept (so lines still count).
std::string withoutComments (std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text.substr (i, 2) == "//")
            i = std::min (text.find ('\n', i), text.size()) - 1;
        else if (text.substr (i, 2) == "/*")
        {
            const auto end = std::min (text.find ("*/", i + 2), text.size() - 2);
            out.append (static_cast<std::size_t> (std::count (text.begin() + static_cast<std::ptrdiff_t> (i), text.begin() + static_cast<std::ptrdiff_t> (end), '\n')), '\n');
            i = end + 1;
        }
        else
            out += text[i];
    }
    return out;
}

// The scalar constants a shader text defines at file scope ("const float NAME = ...;", "#define
// NAME ...", at the start of a line) and those of the files it includes ("#include \"path\"", read
// through the reader). A name given two values is left unknown.
void collectConstants (const std::string& text, const std::function<std::string (const std::string&)>& readFile,
                       ShaderConstants& constants, std::set<std::string, std::less<>>& ambiguous, int depth = 0)
{
    static const std::regex include (R"re(^[ \t]*#[ \t]*include[ \t]*"([^"]+)")re");
    static const std::regex definition (R"(^(?:const[ \t]+(?:float|int)[ \t]+(\w+)[ \t]*=([^;]*);|#[ \t]*define[ \t]+(\w+)[ \t]+([^\n]*)))");
    std::istringstream lines (withoutComments (text));
    for (std::string line; std::getline (lines, line);)
    {
        std::smatch match;
        if (std::regex_search (line, match, include) && depth < 8)
            collectConstants (readFile (match[1]), readFile, constants, ambiguous, depth + 1);
        else if (std::regex_search (line, match, definition))
        {
            const std::string name = match[1].matched ? match[1] : match[3];
            const auto value = EdgeReader (match[1].matched ? match.str (2) : match.str (4), constants).read();
            const auto known = constants.find (name);
            if (ambiguous.count (name) > 0)
                continue;
            if (! value || ! value->isConstant() || (known != constants.end() && known->second != value->constant))
            {
                constants.erase (name);
                ambiguous.insert (name);
            }
            else
                constants[name] = value->constant;
        }
    }
}

// Every smoothstep call of a shader text whose edges its text fixes with the first not below the
// second (literals, named constants, expressions of them, or one term offset twice), as
// "file:line smoothstep(a, b" texts; calls may span lines, comments are left out.
std::vector<std::string> fallingSmoothsteps (const std::string& file, const std::string& shaderText,
                                             const std::function<std::string (const std::string&)>& readFile)
{
    ShaderConstants constants;
    std::set<std::string, std::less<>> ambiguous;
    collectConstants (shaderText, readFile, constants, ambiguous);

    std::vector<std::string> found;
    const auto text = withoutComments (shaderText);
    for (auto at = text.find ("smoothstep"); at != std::string::npos; at = text.find ("smoothstep", at + 1))
    {
        if (at > 0 && (std::isalnum (static_cast<unsigned char> (text[at - 1])) || text[at - 1] == '_'))
            continue;
        const auto open = text.find_first_not_of (" \t\n", at + 10);
        if (open == std::string::npos || text[open] != '(')
            continue;
        std::vector<std::string_view> edges;
        int depth = 0;
        auto start = open + 1;
        for (auto i = start; i < text.size() && edges.size() < 2; ++i)
        {
            const char c = text[i];
            if (c == '(' || c == '[')
                ++depth;
            else if ((c == ')' || c == ']') && depth-- == 0)
                break;
            else if (c == ',' && depth == 0)
            {
                edges.push_back (std::string_view (text).substr (start, i - start));
                start = i + 1;
            }
        }
        if (edges.size() < 2)
            continue;
        const auto lower = EdgeReader (edges[0], constants).read(), upper = EdgeReader (edges[1], constants).read();
        if (! lower || ! upper)
            continue;
        const auto rise = EdgeValue (*upper).add (*lower, -1.0);
        const double scale = std::max ({ 1.0, std::abs (lower->constant), std::abs (upper->constant) });
        if (rise.isConstant() && rise.constant <= 1e-9 * scale)
        {
            const auto line = 1 + std::count (text.begin(), text.begin() + static_cast<std::ptrdiff_t> (at), '\n');
            found.push_back (file + ":" + std::to_string (line) + " smoothstep(" + std::string (edges[0]) + "," + std::string (edges[1]));
        }
    }
    return found;
}
} // namespace

TEST (ShaderTexts, noSmoothstepNamesItsUpperEdgeFirst)
{
    // GLSL leaves smoothstep undefined when the first edge is not below the second; a fall is
    // written 1.0 - smoothstep(lower, upper, x). Edges fed by uniforms or inputs are beyond the
    // text; those it fixes are read through named constants and expressions.
    const std::map<std::string, std::string> included { { "c.glsl", "const float K = 1.0;\n#define SPAN (2.0 * K)\n" } };
    const auto readIncluded = [&included] (const std::string& path) {
        const auto found = included.find (path);
        return found == included.end() ? std::string() : found->second;
    };
    const struct
    {
        const char* text;
        std::size_t falls;
    } cases[] = {
        { "x = smoothstep(1.0, 0.25, r) * smoothstep (0.0, -0.5, y); // smoothstep(1.0, 0.0, z)", 2 },
        { "x = smoothstep(0.0, f(1.0, 0.0), r) + smoothstep(size, 0.0, r) + smoothstep(-1e-3, 2.5e-1, r);", 0 },
        { "const float HALF = 4.0;\nx = smoothstep(HALF + 2.0, 5.0, r) + smoothstep(HALF - 0.2, HALF + 0.6, r);", 1 },
        { "const float TAU = 6.2831853;\nx = smoothstep(2.0 * TAU, TAU, r) + smoothstep(TAU / 4.0, -(TAU / 2.0) + TAU, r);", 1 },
        { "x = smoothstep(rim + 12.0, rim + 4.0, r) + smoothstep(size, size - 0.4, r) + smoothstep(w, w + 1.5 * aa, r);", 2 },
        { "x = smoothstep(A.z + 0.8 * A.w, A.z, r) + smoothstep(1.5 * R2, 6.25 * R2, r);", 0 },
        { "x = smoothstep(R, R, r) + smoothstep(0.1 + 0.2, 0.3, r);", 2 },
        { "x = smoothstep(vec3(0.5), vec3(0.2), c) + smoothstep(vec3(0.1, 0.2, 0.3), vec3(0.0), c);", 1 },
        { "x = smoothstep(\n    2.0,\n    1.0, r); /* smoothstep(1.0, 0.0, z) */", 1 },
        { "#include \"c.glsl\"\nx = smoothstep(K, 0.5, r) + smoothstep(SPAN, K, r) + smoothstep(K, SPAN, r);", 2 },
        { "#include \"c.glsl\"\nconst float K = -1.0;\nx = smoothstep(K, 0.0, r);", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fallingSmoothsteps ("a", c.text, readIncluded).size(), c.falls) << c.text;
    EXPECT_EQ (fallingSmoothsteps ("a", "x = smoothstep(1.0, 0.0, r);\ny = smoothstep(\n 1.0, 0.0, r);", readIncluded),
               (std::vector<std::string> { "a:1 smoothstep(1.0, 0.0", "a:2 smoothstep(\n 1.0, 0.0" }));

    std::vector<std::string> found;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator (KESTRUNE_SHADER_DIR))
    {
        if (! entry.is_regular_file())
            continue;
        ++files;
        const auto relative = std::filesystem::relative (entry.path(), KESTRUNE_SHADER_DIR).string();
        for (auto& text : fallingSmoothsteps (relative, fileText (relative), fileText))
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
