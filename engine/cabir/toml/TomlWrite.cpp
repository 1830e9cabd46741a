#include "cabir/toml/Toml.h"
#include "cabir/toml/TomlUtf8.h"

#include <charconv>

namespace cabir::toml
{
namespace
{
bool isBareKey (std::string_view key)
{
    if (key.empty())
        return false;
    for (const char c : key)
        if (! ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

bool isScalar (Value::Kind kind)
{
    return kind == Value::Kind::string || kind == Value::Kind::integer || kind == Value::Kind::decimal || kind == Value::Kind::boolean;
}

// Whether an entry's value is written as a section of its own after the key lines.
bool waits (const Value& value)
{
    if (const auto* table = value.asTable())
        return ! table->isInline;
    if (const auto* tables = value.asTableArray())
    {
        if (tables->empty())
            return true;
        for (const auto& element : *tables)
            if (! element.isInline)
                return true;
    }
    return false;
}

// Hands the escaped bytes to put piece by piece (stopping when put refuses one): a backspace,
// LF, form feed, CR, double quote and backslash as their short escapes, any other control byte
// but TAB as \u00 and two upper-case hexadecimal digits. In a multi-line string an LF stays and so
// does a double quote that another character than a double quote follows.
template <typename Put>
bool escapeInto (std::string_view bytes, bool multiLine, Put&& put)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::size_t plain = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        const auto c = static_cast<unsigned char> (bytes[i]);
        const char* escape = nullptr;
        char code[7] = { '\\', 'u', '0', '0', 0, 0, 0 };
        switch (c)
        {
            case '\b': escape = "\\b"; break;
            case '\f': escape = "\\f"; break;
            case '\r': escape = "\\r"; break;
            case '\\': escape = "\\\\"; break;
            case '\n':
                if (! multiLine)
                    escape = "\\n";
                break;
            case '"':
                if (! multiLine || i + 1 == bytes.size() || bytes[i + 1] == '"')
                    escape = "\\\"";
                break;
            default:
                if ((c < 0x20 && c != '\t') || c == 0x7F)
                {
                    code[4] = hex[c >> 4];
                    code[5] = hex[c & 15];
                    escape = code;
                }
                break;
        }
        if (escape == nullptr)
            continue;
        if (! put (bytes.substr (plain, i - plain)) || ! put (std::string_view (escape)))
            return false;
        plain = i + 1;
    }
    return put (bytes.substr (plain));
}

// The writer's walk over a document. With no text to fill it only counts the bytes, so that
// fits and write take exactly the same path; every piece is refused before it would carry the
// text past its limit, and a refusal ends the walk.
class Writer
{
public:
    explicit Writer (std::string* target) : text (target) {}

    bool section (const Table& table, const std::string& path, int depth)
    {
        if (depth > maxDepth || (depth == maxDepth && ! table.entries().empty()))
            return false;

        for (const auto& entry : table.entries())
        {
            if (! countEntry() || ! validKey (entry.key))
                return false;
            if (waits (entry.value))
                continue;
            if (! key (entry.key) || ! put (" = ") || ! value (entry.value, depth + 1, true) || ! put ("\n"))
                return false;
        }

        for (const auto& entry : table.entries())
        {
            const auto* sub = entry.value.asTable();
            if (sub == nullptr || sub->isInline)
                continue;
            const auto subPath = pathOf (path, entry.key);
            if (! blankLine() || ! put ("[") || ! put (subPath) || ! put ("]\n") || ! section (*sub, subPath, depth + 1))
                return false;
        }

        for (const auto& entry : table.entries())
        {
            const auto* tables = entry.value.asTableArray();
            if (tables == nullptr || ! waits (entry.value))
                continue;
            if (tables->empty() || tables->size() > maxElements)
                return false;
            const auto subPath = pathOf (path, entry.key);
            for (const auto& element : *tables)
                if (! blankLine() || ! put ("[[") || ! put (subPath) || ! put ("]]\n") || ! section (element, subPath, depth + 1))
                    return false;
        }
        return true;
    }

    std::size_t size = 0;

private:
    bool put (std::string_view bytes)
    {
        if (bytes.size() > maxTextBytes - size)
            return false;
        size += bytes.size();
        if (text != nullptr)
            text->append (bytes);
        return true;
    }

    bool put (char c) { return put (std::string_view (&c, 1)); }

    // An LF before a header when the text is not empty, so that a blank line separates sections.
    bool blankLine() { return size == 0 || put ("\n"); }

    bool countEntry() { return ++entries <= maxNodes; }

    static bool validKey (std::string_view key) { return key.size() <= maxKeyBytes && isValidUtf8 (key); }

    static std::string pathOf (const std::string& path, std::string_view key)
    {
        return path.empty() ? writeKey (key) : path + "." + writeKey (key);
    }

    bool key (std::string_view key) { return isBareKey (key) ? put (key) : quoted (key); }

    bool escaped (std::string_view bytes, bool multiLine)
    {
        return escapeInto (bytes, multiLine, [this] (std::string_view piece) { return put (piece); });
    }

    bool quoted (std::string_view bytes) { return put ('"') && escaped (bytes, false) && put ('"'); }

    bool string (std::string_view bytes, bool keyLine)
    {
        if (bytes.size() > maxStringBytes || ! isValidUtf8 (bytes))
            return false;
        if (keyLine && bytes.find ('\n') != std::string_view::npos)
            return put ("\"\"\"\n") && escaped (bytes, true) && put ("\"\"\"");
        return quoted (bytes);
    }

    bool integer (std::int64_t number)
    {
        char digits[24];
        const auto end = std::to_chars (digits, digits + sizeof (digits), number).ptr;
        return put (std::string_view (digits, static_cast<std::size_t> (end - digits)));
    }

    bool decimal (const Decimal& d)
    {
        if (! d.isValid())
            return false;
        std::uint64_t scale = 1;
        for (int i = 0; i < d.places; ++i)
            scale *= 10;
        const auto magnitude = d.digits < 0 ? 0 - static_cast<std::uint64_t> (d.digits) : static_cast<std::uint64_t> (d.digits);

        char digits[48];
        char* p = digits;
        if (d.digits < 0 || d.negativeZero)
            *p++ = '-';
        p = std::to_chars (p, digits + sizeof (digits), magnitude / scale).ptr;
        *p++ = '.';
        auto fraction = magnitude % scale;
        for (int i = d.places - 1; i >= 0; --i, fraction /= 10)
            p[i] = static_cast<char> ('0' + fraction % 10);
        p += d.places;
        return put (std::string_view (digits, static_cast<std::size_t> (p - digits)));
    }

    bool scalar (const Value& v, bool keyLine)
    {
        if (const auto* s = v.asString())
            return string (*s, keyLine);
        if (const auto* i = v.asInteger())
            return integer (*i);
        if (const auto* d = v.asDecimal())
            return decimal (*d);
        if (const auto* b = v.asBoolean())
            return put (*b ? "true" : "false");
        return false;
    }

    bool inlineTable (const Table& table, int depth)
    {
        if (depth > maxDepth || (depth == maxDepth && ! table.entries().empty()))
            return false;
        if (table.entries().empty())
            return put ("{}");
        if (! put ("{ "))
            return false;
        bool first = true;
        for (const auto& entry : table.entries())
        {
            if (! countEntry() || ! validKey (entry.key))
                return false;
            if ((! first && ! put (", ")) || ! key (entry.key) || ! put (" = ") || ! value (entry.value, depth + 1, false))
                return false;
            first = false;
        }
        return put (" }");
    }

    // A value whose tables would stand at depth; keyLine when it ends a key line of a section.
    bool value (const Value& v, int depth, bool keyLine)
    {
        if (isScalar (v.kind()))
            return scalar (v, keyLine);

        if (const auto* elements = v.asArray())
        {
            if (elements->size() > maxElements || ! put ('['))
                return false;
            for (std::size_t i = 0; i < elements->size(); ++i)
            {
                const auto& element = (*elements)[i];
                if (! isScalar (element.kind()) || element.kind() != elements->front().kind())
                    return false;
                if ((i > 0 && ! put (", ")) || ! scalar (element, false))
                    return false;
            }
            return put (']');
        }

        if (const auto* table = v.asTable())
            return inlineTable (*table, depth);

        const auto* tables = v.asTableArray();
        if (tables == nullptr || tables->size() > maxElements)
            return false;
        if (keyLine)
        {
            if (! put ("[\n"))
                return false;
            for (const auto& element : *tables)
                if (! put ("    ") || ! inlineTable (element, depth) || ! put (",\n"))
                    return false;
            return put (']');
        }
        if (! put ('['))
            return false;
        for (std::size_t i = 0; i < tables->size(); ++i)
            if ((i > 0 && ! put (", ")) || ! inlineTable ((*tables)[i], depth))
                return false;
        return put (']');
    }

    std::string* text;
    std::size_t entries = 0;
};
} // namespace

std::optional<std::string> write (const Table& root)
{
    std::string text;
    Writer writer (&text);
    if (! writer.section (root, {}, 0))
        return std::nullopt;
    return text;
}

bool fits (const Table& root)
{
    Writer writer (nullptr);
    return writer.section (root, {}, 0);
}

std::string writeKey (std::string_view key)
{
    if (isBareKey (key))
        return std::string (key);
    // The same escapes as a string on one line, without the writer's limits.
    std::string text = "\"";
    escapeInto (key, false, [&text] (std::string_view piece) {
        text.append (piece);
        return true;
    });
    return text + '"';
}
} // namespace cabir::toml
