#include "cabir/toml/Toml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// In the engine's namespace rather than under a using-directive, which would reach the other
// files of a unity build.
namespace cabir::toml
{
namespace
{
std::string repeated (std::string_view piece, std::size_t times)
{
    std::string text;
    text.reserve (piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A header path of the given number of parts: a1.a2...
std::string headerPath (int parts)
{
    std::string path;
    for (int i = 1; i <= parts; ++i)
        path += (i > 1 ? ".a" : "a") + std::to_string (i);
    return path;
}

std::string written (const Table& root) { return write (root).value_or ("<refused>"); }

Decimal decimalOf (std::int64_t digits, int places, bool negativeZero = false)
{
    Decimal d;
    d.digits = digits;
    d.places = static_cast<std::uint8_t> (places);
    d.negativeZero = negativeZero;
    return d;
}

struct ErrorCase
{
    const char* what;
    std::string text;
    int code, line, column;
};

void expectErrors (const std::vector<ErrorCase>& cases)
{
    for (const auto& c : cases)
    {
        const auto parsed = parse (c.text);
        ASSERT_TRUE (parsed.error.has_value()) << c.what;
        EXPECT_EQ (parsed.error->code, c.code) << c.what;
        EXPECT_EQ (parsed.error->line, c.line) << c.what;
        EXPECT_EQ (parsed.error->column, c.column) << c.what;
        EXPECT_TRUE (parsed.root.entries().empty()) << c.what;
    }
}
} // namespace

TEST (Toml, reportsEveryErrorCodeAtItsLineAndColumn)
{
    // Seven arrays of 65,536 one-digit elements: under 1 MiB as read, over it as written with ", ".
    std::string overWriter;
    for (int i = 0; i < 7; ++i)
        overWriter += "a" + std::to_string (i) + "=[" + repeated ("1,", 65535) + "1]\n";
    std::string tooManyNodes;
    for (int i = 0; i <= 65536; ++i)
        tooManyNodes += "k" + std::to_string (i) + "=1\n";

    expectErrors ({
        { "0 text over 1 MiB", std::string (1048577, ' '), 0, 1, 1048577 },
        { "1 the writer refuses", overWriter, 1, 8, 1 },
        { "2 byte-order mark", "\xEF\xBB\xBF"
                               "a = 1",
          2, 1, 1 },
        { "3 invalid UTF-8", "a = \"\xC3\x28\"", 3, 1, 6 },
        { "4 control character", "a = 1\nb = \x01", 4, 2, 5 },
        { "5 CR without LF", "a = 1\r\nb = 2\r", 5, 2, 6 },
        { "6 empty bare key", "a..b = 1", 6, 1, 3 },
        { "7 key over 256 bytes", "x = 1\n" + std::string (257, 'k') + " = 1", 7, 2, 1 },
        { "8 key nesting reaches 16", "[" + headerPath (17) + "]", 8, 1, 2 + static_cast<int> (headerPath (16).size()) + 1 },
        { "9 '=' expected", "a 1", 9, 1, 3 },
        { "10 value expected", "a =\n", 10, 1, 4 },
        { "11 starts no value", "a = 'x'", 11, 1, 5 },
        { "12 string not closed", "a = \"abc\nb = 1", 12, 1, 9 },
        { "13 string over 65,536 bytes", "a = \"" + std::string (65537, 's') + "\"", 13, 1, 5 },
        { "14 bad escape", "a = \"\\x\"", 14, 1, 6 },
        { "15 bad \\u escape", "a = \"\\uD800\"", 15, 1, 6 },
        { "16 malformed number", "a = 1e3", 16, 1, 6 },
        { "17 integer out of range", "a = 9223372036854775808", 17, 1, 5 },
        { "18 ten fraction digits", "a = 1.0123456789", 18, 1, 16 },
        { "19 decimal digits beyond 2^53", "a = 9007199254740993.0", 19, 1, 5 },
        { "20 ',' or ']' expected", "a = [1 2]", 20, 1, 8 },
        { "21 array not closed", "a = [1,\n2", 21, 2, 2 },
        { "22 array mixes kinds", "a = [1, 2.0]", 22, 1, 9 },
        { "23 65,537 elements", "a=[" + repeated ("1,", 65536) + "1]", 23, 1, 4 + 2 * 65536 },
        { "24 ']' expected", "[a b]", 24, 1, 4 },
        { "25 end of line expected, columns in code points", "a = \"\xC3\xA9\" x", 25, 1, 9 },
        { "26 key defined twice", "a = 1\na = 2", 26, 2, 1 },
        { "27 table defined twice", "[a]\n[a]", 27, 2, 2 },
        { "28 key and table conflict", "a = 1\n[a]", 28, 2, 2 },
        { "29 65,537 values and tables", tooManyNodes, 29, 65537, 1 },
        { "30 inline table broken by a line end", "a = { b = 1\n", 30, 1, 12 },
        { "31 ',' or '}' expected", "a = { b = 1 c = 2 }", 31, 1, 13 },
    });
}

TEST (Toml, refusesTheEdgesOfItsRules)
{
    expectErrors ({
        { "byte-order mark", "\xEF\xBB\xBF", 2, 1, 1 },
        { "overlong form", "# \xC0\xAF", 3, 1, 3 },
        { "surrogate", "# \xED\xA0\x80", 3, 1, 3 },
        { "beyond U+10FFFF", "# \xF4\x90\x80\x80", 3, 1, 3 },
        { "cut sequence", "# \xE2\x82", 3, 1, 3 },
        { "DEL", "a = \"\x7F\"", 4, 1, 6 },
        { "a fault ends the text: the earlier parse error wins", "a = 1x\x01", 16, 1, 6 },
        { "a fault wins over the error that its cut makes", "a = tr\x01ue", 4, 1, 7 },
        { "same key twice", "a = 1\nb = 2\na = 3", 26, 3, 1 },
        { "same header twice", "[a]\nx = 1\n[a]", 27, 3, 2 },
        { "a key then a header of it", "a = 1\n[a.b]", 28, 2, 2 },
        { "dotted key into a header's table", "[a.b]\nc = 1\n[a]\nb.d = 1", 27, 4, 1 },
        { "header over a dotted table", "a.b = 1\n[a]", 27, 2, 2 },
        { "dotted key into an inline table", "a = { b = 1 }\na.c = 2", 28, 2, 1 },
        { "header into an inline table", "a = { b = 1 }\n[a.c]", 28, 2, 2 },
        { "inline table redefined", "a = {}\na = 1", 26, 2, 1 },
        { "[[x]] over an inline array of tables", "x = [{}]\n[[x]]", 28, 2, 3 },
        { "key over an array of tables", "[[a.x]]\n[a]\nx = 1", 28, 3, 1 },
        { "ten fraction digits", "a = 0.0000000001", 18, 1, 16 },
        { "exponent", "a = 1e3", 16, 1, 6 },
        { "leading zero", "a = 01", 16, 1, 6 },
        { "leading zero of a decimal", "a = -00.5", 16, 1, 7 },
        { "doubled underscore", "a = 1__0", 16, 1, 7 },
        { "underscore at the end", "a = 1_", 16, 1, 7 },
        { "point without a digit", "a = 1.", 16, 1, 7 },
        { "hexadecimal", "a = 0x10", 16, 1, 6 },
        { "date", "a = 1979-05-27", 16, 1, 9 },
        { "sign alone", "a = -", 16, 1, 6 },
        { "a word that is no boolean", "a = truth", 16, 1, 8 },
        { "inf", "a = inf", 11, 1, 5 },
        { "2^63", "a = 9223372036854775808", 17, 1, 5 },
        { "-2^63 - 1", "a = -9223372036854775809", 17, 1, 5 },
        { "integer then decimal", "a = [1, 1.5]", 22, 1, 9 },
        { "scalar then inline table", "a = [1, {}]", 22, 1, 9 },
        { "inline table then scalar", "a = [{}, 1]", 22, 1, 10 },
        { "array in an array", "a = [[1]]", 11, 1, 6 },
        { "comma without an element", "a = [,]", 10, 1, 6 },
        { "comma before '}'", "a = { b = 1, }", 6, 1, 14 },
        { "inline table open at the end of its line", "a = { b = 1,\n}", 30, 1, 13 },
        { "inline table open at the end of the text", "a = {", 30, 1, 6 },
        { "comment inside an inline table", "a = { b = # c\n}", 30, 1, 11 },
        { "missing '=' in an inline table", "a = { b }", 9, 1, 9 },
        { "257-byte key", std::string (257, 'k') + " = 1", 7, 1, 1 },
        { "257-byte quoted key", "\"" + std::string (257, 'k') + "\" = 1", 7, 1, 1 },
        { "17-part header", "[" + headerPath (17) + "]", 8, 1, static_cast<int> (headerPath (16).size()) + 3 },
        { "key below a 16-part header", "[" + headerPath (16) + "]\nk = 1", 8, 2, 1 },
        { "17-part dotted key", headerPath (17) + " = 1", 8, 1, static_cast<int> (headerPath (16).size()) + 2 },
        { "key in an inline table on the 16th level", headerPath (16) + " = { k = 1 }", 8, 1, static_cast<int> (headerPath (16).size()) + 6 },
        { "literal string as a key", "'a' = 1", 6, 1, 1 },
        { "header not closed as an array", "[[a]\n", 24, 1, 5 },
        { "text after a header", "[a] b", 25, 1, 5 },
        { "six closing quotes", "a = \"\"\"x\"\"\"\"\"\"", 25, 1, 14 },
        { "line-ending backslash with a blank that reaches no line end", "a = \"\"\"x\\  y\"\"\"", 14, 1, 9 },
        { "last low surrogate", "a = \"\\uDFFF\"", 15, 1, 6 },
        { "bad \\U escape", "a = \"\\U00110000\"", 15, 1, 6 },
        { "short \\u escape", "a = \"\\u12\"", 15, 1, 10 },
        { "backslash at the end of the text", "a = \"\\", 12, 1, 7 },
        { "multi-line string not closed", "a = \"\"\"x\n\"\"", 12, 2, 3 },
    });
}

TEST (Toml, aRawControlByteAnywhereInAValidTextFailsAtItsPosition)
{
    const std::string text = "# settings\nname = \"Box \\u00E9\t\"\nsize = 1_000\nlevel = -0.500\nlist = [1, 2,]\n"
                             "inline = { a.b = true, c = [ { d = 1 } ] }\n[t.u]\nv = \"\"\"\nx\\\n  y\"\"\"\n[[w]]\n";
    ASSERT_TRUE (parse (text).ok());
    int line = 1, column = 1;
    for (std::size_t at = 0; at <= text.size(); ++at)
    {
        auto broken = text;
        broken.insert (at, 1, '\x01');
        const auto parsed = parse (broken);
        ASSERT_TRUE (parsed.error.has_value()) << at;
        EXPECT_EQ (parsed.error->code, 4) << at;
        EXPECT_EQ (parsed.error->line, line) << at;
        EXPECT_EQ (parsed.error->column, column) << at;
        if (at < text.size() && text[at] == '\n')
            line += 1, column = 1;
        else
            column += 1;
    }
}

TEST (Toml, acceptsTheEdgesOfItsRules)
{
    const char* const valid[] = {
        "",
        "# only a comment\n\n   # and another\r\n",
        "a = 9223372036854775807\nb = -9223372036854775808\nc = 1_000\nd = +0.5\ne = 900719925474099.2\nf = -900719925474099.2",
        "a = [ 1, 2, 3, ]\nb = [\n  # comment\n  \"x\",\n]\nc = []",
        "a = \"tab\there\"",
        "[a.b]\nc = 1\n[a]\nd = 2",
        "a.b.c = 1\na.b.d = 2\n[a.e]",
        "[[x]]\n[x.y]\nz = 1\n[[x]]\n[x.y]\nz = 2",
        "\"quoted key\" = 1\n\"\" = 2\n\"a.b\" . c = 3",
        "a = { b.c = 1, d = { e = [ { f = 1 }, {} ] } }",
        "s = \"\"\"\nline\r\nnext \\\n   joined \"\" \"\"\"\"\"",
    };
    for (const char* text : valid)
        EXPECT_TRUE (parse (text).ok()) << text;

    const auto limits = parse ("a = 9223372036854775807\nb = -9223372036854775808\nc = 1_000\nd = -0.0");
    ASSERT_TRUE (limits.ok());
    EXPECT_EQ (*limits.root.find ("a")->value.asInteger(), INT64_MAX);
    EXPECT_EQ (*limits.root.find ("b")->value.asInteger(), INT64_MIN);
    EXPECT_EQ (*limits.root.find ("c")->value.asInteger(), 1000);
    EXPECT_TRUE (limits.root.find ("d")->value.asDecimal()->negativeZero);

    const auto keys = parse (std::string (256, 'k') + " = 1\n\"" + std::string (256, 'q') + "\" = 2");
    ASSERT_TRUE (keys.ok());
    EXPECT_EQ (keys.root.entries().size(), 2u);

    EXPECT_TRUE (parse ("[" + headerPath (16) + "]").ok());
    EXPECT_TRUE (parse ("[" + headerPath (15) + "]\nk = 1").ok());
    EXPECT_TRUE (parse (headerPath (16) + " = {}").ok());

    const auto multiLine = parse ("s = \"\"\"\nline\r\nnext \\\n   joined \"\" \"\"\"\"\"");
    ASSERT_TRUE (multiLine.ok());
    EXPECT_EQ (*multiLine.root.find ("s")->value.asString(), "line\nnext joined \"\" \"\"");
}

TEST (Toml, readsValuesWithTheirKindsAndPositions)
{
    const auto parsed = parse ("# top\nname = \"\\u00E9\\U0001F600\\n\"\n\n[mic.a]\non = true\nangle = 45.50\n"
                               "[[bell]]\nhz = 100\n[[bell]]\nq = { w = 0.7 }");
    ASSERT_TRUE (parsed.ok());
    const auto& root = parsed.root;
    ASSERT_EQ (root.entries().size(), 3u);
    EXPECT_EQ (root.entries()[0].key, "name");
    EXPECT_EQ (root.entries()[1].key, "mic");
    EXPECT_EQ (root.entries()[2].key, "bell");

    const auto* name = root.find ("name");
    EXPECT_EQ (*name->value.asString(), "\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ (name->line, 2);
    EXPECT_EQ (name->column, 1);
    EXPECT_EQ (name->value.line, 2);
    EXPECT_EQ (name->value.column, 8);

    const auto* mic = root.find ("mic")->value.asTable();
    ASSERT_NE (mic, nullptr);
    EXPECT_EQ (mic->origin, Table::Origin::implicit);
    const auto* a = mic->find ("a")->value.asTable();
    EXPECT_EQ (a->origin, Table::Origin::header);
    EXPECT_EQ (a->line, 4);
    EXPECT_EQ (*a->find ("on")->value.asBoolean(), true);
    const auto* angle = a->find ("angle")->value.asDecimal();
    EXPECT_EQ (angle->digits, 4550);
    EXPECT_EQ (angle->places, 2);
    EXPECT_DOUBLE_EQ (angle->toDouble(), 45.5);
    EXPECT_EQ (a->find ("angle")->value.line, 6);
    EXPECT_EQ (a->find ("angle")->value.column, 9);

    const auto* bells = root.find ("bell")->value.asTableArray();
    ASSERT_NE (bells, nullptr);
    ASSERT_EQ (bells->size(), 2u);
    EXPECT_EQ (*(*bells)[0].find ("hz")->value.asInteger(), 100);
    const auto* q = (*bells)[1].find ("q")->value.asTable();
    EXPECT_TRUE (q->isInline);
    EXPECT_EQ (q->origin, Table::Origin::inlined);
    EXPECT_EQ (q->find ("w")->value.asDecimal()->digits, 7);
}

TEST (Toml, writesDecimalsBackWithTheirPlaces)
{
    const std::string text = "a = 1.0\nb = 0.500\nc = -0.0\nd = -12.345000000\ne = 9007199254740.992\n";
    const auto parsed = parse (text);
    ASSERT_TRUE (parsed.ok());
    const auto* a = parsed.root.find ("a")->value.asDecimal();
    EXPECT_EQ (a->digits, 10);
    EXPECT_EQ (a->places, 1);
    EXPECT_EQ (parsed.root.find ("b")->value.asDecimal()->places, 3);
    EXPECT_EQ (written (parsed.root), text);
    EXPECT_TRUE (std::signbit (parsed.root.find ("c")->value.asDecimal()->toDouble()));
}

TEST (Toml, writesSectionsStringsAndArraysOfInlineTables)
{
    Table inner;
    inner.insert ("hz", Value::integer (100));
    Table bellA, bellB;
    bellA.isInline = bellB.isInline = true;
    bellA.insert ("q", Value::decimal (decimalOf (70, 2)));
    bellB.insert ("on", Value::boolean (false));
    Table inlineHolder;
    inlineHolder.isInline = true;
    inlineHolder.insert ("list", Value::tableArray ({ bellA, bellB }));

    Table root;
    root.insert ("notes", Value::string ("one \"two\"\nthree\"\r\\\x01"));
    root.insert ("quote", Value::string ("a\n\""));
    root.insert ("lines", Value::array ({ Value::string ("one\ntwo") }));
    root.insert ("eq", Value::table (inner));
    root.insert ("bells", Value::tableArray ({ bellA, bellB }));
    root.insert ("holder", Value::table (inlineHolder));
    root.insert ("sections", Value::tableArray ({ inner, inner }));
    root.insert ("odd key", Value::string ("tab\t\x7F"));

    const std::string expected = "notes = \"\"\"\none \"two\"\nthree\"\\r\\\\\\u0001\"\"\"\n"
                                 "quote = \"\"\"\na\n\\\"\"\"\"\n"
                                 "lines = [\"one\\ntwo\"]\n"
                                 "bells = [\n    { q = 0.70 },\n    { on = false },\n]\n"
                                 "holder = { list = [{ q = 0.70 }, { on = false }] }\n"
                                 "\"odd key\" = \"tab\t\\u007F\"\n"
                                 "\n[eq]\nhz = 100\n"
                                 "\n[[sections]]\nhz = 100\n"
                                 "\n[[sections]]\nhz = 100\n";
    EXPECT_EQ (written (root), expected);
    EXPECT_TRUE (fits (root));

    const auto again = parse (expected);
    ASSERT_TRUE (again.ok());
    EXPECT_EQ (*again.root.find ("notes")->value.asString(), "one \"two\"\nthree\"\r\\\x01");
    EXPECT_EQ (written (again.root), expected);

    Table onlySections;
    onlySections.insert ("t", Value::table (inner));
    EXPECT_EQ (written (onlySections), "[t]\nhz = 100\n");
}

TEST (Toml, refusesToWriteWhatItCouldNotReadBack)
{
    auto withValue = [] (Value v) {
        Table t;
        t.insert ("k", std::move (v));
        return t;
    };
    Table deep;
    deep.insert ("k", Value::integer (1));
    for (int i = 0; i < 16; ++i)
    {
        Table parent;
        parent.insert ("t", Value::table (std::move (deep)));
        deep = std::move (parent);
    }

    const Table refused[] = {
        withValue (Value::decimal (decimalOf (5, 0))),
        withValue (Value::decimal (decimalOf (5, 10))),
        withValue (Value::decimal (decimalOf ((std::int64_t (1) << 53) + 1, 1))),
        withValue (Value::decimal (decimalOf (1, 1, true))),
        withValue (Value::array ({ Value::integer (1), Value::decimal (decimalOf (1, 1)) })),
        withValue (Value::string (std::string (65537, 's'))),
        withValue (Value::string ("\xC3")),
        withValue (Value::tableArray ({})),
        withValue (Value::array (std::vector<Value> (65537, Value::integer (1)))),
        withValue (Value::array (std::vector<Value> (30000, Value::string (std::string (40, 'x'))))),
        deep,
    };
    for (std::size_t i = 0; i < std::size (refused); ++i)
    {
        EXPECT_FALSE (write (refused[i]).has_value()) << i;
        EXPECT_FALSE (fits (refused[i])) << i;
    }

    // A bad value among good ones refuses the whole text.
    Table mixed;
    mixed.insert ("a", Value::integer (1));
    mixed.insert ("b", Value::decimal (decimalOf (5, 10)));
    EXPECT_FALSE (write (mixed).has_value());

    EXPECT_EQ (written (withValue (Value::decimal (decimalOf (-5, 9)))), "k = -0.000000005\n");
    EXPECT_EQ (written (withValue (Value::decimal (decimalOf (std::int64_t (1) << 53, 1)))), "k = 900719925474099.2\n");
}

TEST (Toml, keepsInsertionOrderAndFindsEveryKey)
{
    Table t;
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i)
        keys.push_back ((i % 3 == 0 ? "z" : i % 3 == 1 ? ""
                                                       : "m")
                        + std::to_string (i % 2 == 0 ? i : 100000 - i));
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const auto added = t.insert (keys[i], Value::integer (static_cast<std::int64_t> (i)));
        EXPECT_TRUE (added.inserted);
        EXPECT_EQ (added.index, static_cast<int> (i));
    }
    const auto again = t.insert (keys[7], Value::integer (-1));
    EXPECT_FALSE (again.inserted);
    EXPECT_EQ (again.index, 7);

    ASSERT_EQ (t.entries().size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ (t.entries()[i].key, keys[i]);
        const auto* entry = t.find (keys[i]);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (*entry->value.asInteger(), static_cast<std::int64_t> (i));
    }
    EXPECT_EQ (t.find ("absent"), nullptr);
    EXPECT_EQ (t.find ("z"), nullptr);

    // Byte order: a shorter key before its extensions, bytes above 0x7F after ASCII.
    Table order;
    for (const char* key : { "b", "ba", "", "\xC3\xA9", "a", "B" })
        order.insert (key, Value::boolean (true));
    for (const char* key : { "b", "ba", "", "\xC3\xA9", "a", "B" })
        EXPECT_NE (order.find (key), nullptr) << key;
    EXPECT_EQ (order.find ("bb"), nullptr);
}

TEST (Toml, keyReaderReportsEachProblemOnce)
{
    const auto parsed = parse ("count = 5\nflag = true\nname = 3\nbig = 900719925474100\nsmall = -0.0\nfar = 2.5\n[sub]\nx = 1\n[other]\n");
    ASSERT_TRUE (parsed.ok());
    std::vector<Diagnostic> diagnostics;
    Reader reader (parsed.root, diagnostics, true, "cab");

    std::int64_t count = -3;
    EXPECT_FALSE (reader.readInteger ("count", count, -12, 0));
    EXPECT_EQ (count, -3);
    double flag = 7.0;
    EXPECT_FALSE (reader.readNumber ("flag", flag));
    EXPECT_EQ (flag, 7.0);
    std::string name = "kept";
    EXPECT_FALSE (reader.readString ("name", name));
    EXPECT_EQ (name, "kept");
    double big = 0.0, small = 1.0, far = 0.0;
    EXPECT_FALSE (reader.readNumber ("big", big));
    EXPECT_TRUE (reader.readNumber ("small", small, -1.0, 1.0));
    EXPECT_TRUE (std::signbit (small));
    EXPECT_FALSE (reader.readNumber ("far", far, 0.0, 2.0));
    std::int64_t missing = 9;
    EXPECT_FALSE (reader.readInteger ("required", missing, {}, {}, false));
    EXPECT_FALSE (reader.readInteger ("optional", missing));
    EXPECT_EQ (missing, 9);
    EXPECT_EQ (reader.readTable ("count"), nullptr);
    const auto* sub = reader.readTable ("sub");
    ASSERT_NE (sub, nullptr);

    reader.reportUnread();
    reader.reportUnread();

    struct Expected
    {
        Diagnostic::Kind kind;
        const char* path;
        int line, column;
        bool fatal;
    };
    const Expected expected[] = {
        { Diagnostic::Kind::outOfRange, "cab.count", 1, 1, true },
        { Diagnostic::Kind::wrongType, "cab.flag", 2, 1, true },
        { Diagnostic::Kind::wrongType, "cab.name", 3, 1, true },
        { Diagnostic::Kind::outOfRange, "cab.big", 4, 1, true },
        { Diagnostic::Kind::outOfRange, "cab.far", 6, 1, true },
        { Diagnostic::Kind::missing, "cab.required", 1, 1, true },
        { Diagnostic::Kind::wrongType, "cab.count", 1, 1, true },
        { Diagnostic::Kind::stray, "cab.other", 9, 2, false },
    };
    ASSERT_EQ (diagnostics.size(), std::size (expected));
    for (std::size_t i = 0; i < diagnostics.size(); ++i)
    {
        EXPECT_EQ (diagnostics[i].kind, expected[i].kind) << i;
        EXPECT_EQ (diagnostics[i].path, expected[i].path) << i;
        EXPECT_EQ (diagnostics[i].line, expected[i].line) << i;
        EXPECT_EQ (diagnostics[i].column, expected[i].column) << i;
        EXPECT_EQ (diagnostics[i].isFatal(), expected[i].fatal) << i;
    }

    // A strict reader's stray key is fatal; a missing key stands at its table's header.
    std::vector<Diagnostic> strict;
    Reader subReader (*sub, strict, false, reader.pathOf ("sub"));
    EXPECT_EQ (subReader.find ("y", false), nullptr);
    subReader.reportUnread();
    ASSERT_EQ (strict.size(), 2u);
    EXPECT_EQ (strict[0].kind, Diagnostic::Kind::missing);
    EXPECT_EQ (strict[0].path, "cab.sub.y");
    EXPECT_EQ (strict[0].line, 7);
    EXPECT_EQ (strict[1].kind, Diagnostic::Kind::stray);
    EXPECT_EQ (strict[1].path, "cab.sub.x");
    EXPECT_TRUE (strict[1].isFatal());

    std::vector<Diagnostic> quoted;
    Reader rootReader (parsed.root, quoted, true, {});
    EXPECT_EQ (rootReader.pathOf ("a b"), "\"a b\"");
    EXPECT_EQ (rootReader.pathOf ("a-b_9"), "a-b_9");
}

TEST (Toml, aRepresentativeDocumentSurvivesParseWriteParse)
{
    const std::string text = "# A cabinet\n"
                             "cabir = 1\n"
                             "box = \"4x10 \\\"sealed\\\"\"\n"
                             "blend = 0.250\n"
                             "horn_db = -6\n"
                             "tags = [\"a\", \"b\" , ]\n"
                             "notes = \"\"\"\nfirst\nsecond\"\"\"\n"
                             "mic.a.on = true\n"
                             "\n[eq]\n"
                             "on = false\n"
                             "shape = { hz = 100, q = 0.71, list = [ {}, { x = -0.0 } ] }\n"
                             "\n[eq.bell1]\n"
                             "db = -3.5\n"
                             "\n[[take]]\n"
                             "x = 1\n"
                             "\n[take.detail]\n"
                             "y = 2\n"
                             "\n[[take]]\n"
                             "rows = [\n    { a = 1 },\n]\n";
    const auto first = parse (text);
    ASSERT_TRUE (first.ok()) << first.error->code << " " << first.error->line << ":" << first.error->column;
    const auto text1 = write (first.root);
    ASSERT_TRUE (text1.has_value());
    const auto second = parse (*text1);
    ASSERT_TRUE (second.ok()) << *text1;
    EXPECT_EQ (write (second.root), text1);

    const std::string expected = "cabir = 1\n"
                                 "box = \"4x10 \\\"sealed\\\"\"\n"
                                 "blend = 0.250\n"
                                 "horn_db = -6\n"
                                 "tags = [\"a\", \"b\"]\n"
                                 "notes = \"\"\"\nfirst\nsecond\"\"\"\n"
                                 "\n[mic]\n"
                                 "\n[mic.a]\n"
                                 "on = true\n"
                                 "\n[eq]\n"
                                 "on = false\n"
                                 "shape = { hz = 100, q = 0.71, list = [{}, { x = -0.0 }] }\n"
                                 "\n[eq.bell1]\n"
                                 "db = -3.5\n"
                                 "\n[[take]]\n"
                                 "x = 1\n"
                                 "\n[take.detail]\n"
                                 "y = 2\n"
                                 "\n[[take]]\n"
                                 "rows = [\n    { a = 1 },\n]\n";
    EXPECT_EQ (*text1, expected);
}
} // namespace cabir::toml
