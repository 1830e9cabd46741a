// Arbitrary bytes as a cabinet text: the engine must answer a document or one numbered error at a
// line and column, without throwing. A document must write (what parses, fits), its text must
// parse again to the same content and write to the same text; the key reader runs over every
// table and reports each stray key once.
#include "cabir/toml/Toml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace cabir::toml;

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

bool sameContent (const Table& a, const Table& b);
bool sameContent (const Value& a, const Value& b);

template <typename Element>
bool sameElements (const std::vector<Element>& x, const std::vector<Element>& y)
{
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (! sameContent (x[i], y[i]))
            return false;
    return true;
}

bool sameContent (const Value& a, const Value& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind())
    {
        case Value::Kind::string: return *a.asString() == *b.asString();
        case Value::Kind::integer: return *a.asInteger() == *b.asInteger();
        case Value::Kind::decimal:
        {
            const auto &x = *a.asDecimal(), &y = *b.asDecimal();
            return x.digits == y.digits && x.places == y.places && x.negativeZero == y.negativeZero;
        }
        case Value::Kind::boolean: return *a.asBoolean() == *b.asBoolean();
        case Value::Kind::array: return sameElements (*a.asArray(), *b.asArray());
        case Value::Kind::table: return sameContent (*a.asTable(), *b.asTable());
        case Value::Kind::tableArray: return sameElements (*a.asTableArray(), *b.asTableArray());
    }
    return false;
}

// The same keys with the same values; the writer may order sections after key lines.
bool sameContent (const Table& a, const Table& b)
{
    if (a.entries().size() != b.entries().size())
        return false;
    for (const auto& entry : a.entries())
    {
        const auto* other = b.find (entry.key);
        if (other == nullptr || ! sameContent (entry.value, other->value))
            return false;
    }
    return true;
}

// Reads every key of the table as each kind the reader knows, then the stray keys twice.
void readAll (const Table& table, const std::string& path, int depth)
{
    require (depth <= maxDepth);
    std::vector<Diagnostic> diagnostics;
    Reader reader (table, diagnostics, depth % 2 == 0, path);
    const auto& entries = table.entries();
    for (std::size_t i = 0; i < entries.size(); i += 2)
    {
        const auto& key = entries[i].key;
        std::int64_t integer = 0;
        double number = 0.0;
        std::string text;
        bool flag = false;
        reader.readInteger (key, integer, -5, 5, false);
        reader.readNumber (key, number, -1.0, 1.0);
        require (number >= -1.0 && number <= 1.0);
        reader.readString (key, text);
        reader.readBool (key, flag);
        if (const auto* sub = reader.readTable (key))
            readAll (*sub, reader.pathOf (key), depth + 1);
    }
    reader.find ("\x01missing", false);
    const auto before = diagnostics.size();
    reader.reportUnread();
    const auto strays = diagnostics.size() - before;
    require (strays == entries.size() / 2);
    reader.reportUnread();
    require (diagnostics.size() == before + strays);
    for (const auto& d : diagnostics)
        require (d.kind == Diagnostic::Kind::stray || ! d.tolerated);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    const auto parsed = parse (text);
    if (! parsed.ok())
    {
        const auto& error = *parsed.error;
        require (error.code >= 0 && error.code <= 31 && error.line >= 1 && error.column >= 1);
        require (parsed.root.entries().empty());
        return 0;
    }

    require (fits (parsed.root));
    const auto written = write (parsed.root);
    require (written.has_value() && written->size() <= maxTextBytes);

    const auto again = parse (*written);
    require (again.ok());
    require (sameContent (parsed.root, again.root));
    require (write (again.root) == written);

    readAll (parsed.root, {}, 0);
    return 0;
}
