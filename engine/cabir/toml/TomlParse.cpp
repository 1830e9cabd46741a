#include "cabir/toml/Toml.h"
#include "cabir/toml/TomlUtf8.h"

#include <utility>

namespace cabir::toml
{
namespace
{
// The numbered errors of a text.
enum Code : int
{
    textTooLong = 0,
    writerRefuses = 1,
    byteOrderMark = 2,
    invalidUtf8 = 3,
    controlCharacter = 4,
    loneCarriageReturn = 5,
    emptyKey = 6,
    keyTooLong = 7,
    keyTooDeep = 8,
    equalsExpected = 9,
    valueExpected = 10,
    startsNoValue = 11,
    stringNotClosed = 12,
    stringTooLong = 13,
    badEscape = 14,
    badUnicodeEscape = 15,
    malformedNumber = 16,
    integerOutOfRange = 17,
    tooManyPlaces = 18,
    decimalOutOfRange = 19,
    arraySeparatorExpected = 20,
    arrayNotClosed = 21,
    arrayMixesKinds = 22,
    tooManyElements = 23,
    headerNotClosed = 24,
    lineEndExpected = 25,
    keyDefinedTwice = 26,
    tableDefinedTwice = 27,
    keyTableConflict = 28,
    tooManyNodes = 29,
    inlineTableBroken = 30,
    inlineSeparatorExpected = 31,
};

struct Fault
{
    std::size_t offset = 0;
    int code = 0;
};

// The first byte that no text may hold, checked before anything is parsed.
std::optional<Fault> firstByteFault (std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.data());
    const auto size = text.size();
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return Fault { 0, byteOrderMark };

    for (std::size_t i = 0; i < size;)
    {
        const unsigned char c = p[i];
        if (c >= 0x80)
        {
            const auto length = utf8SequenceLength (p + i, size - i);
            if (length == 0)
                return Fault { i, invalidUtf8 };
            i += length;
            continue;
        }
        if (c == '\r')
        {
            if (i + 1 >= size || p[i + 1] != '\n')
                return Fault { i, loneCarriageReturn };
            i += 2;
            continue;
        }
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            return Fault { i, controlCharacter };
        ++i;
    }
    return std::nullopt;
}

// A line and a column, both from 1.
struct Position
{
    int line = 1;
    int column = 1;
};

// Lines and columns of offsets asked for in increasing order, in one pass over the text: the line
// is 1 plus the LFs before the offset, the column 1 plus the code points since the last LF.
class Locator
{
public:
    explicit Locator (std::string_view bytes) : text (bytes) {}

    Position at (std::size_t target)
    {
        if (target < offset)
        {
            offset = 0;
            line = column = 1;
        }
        for (; offset < target && offset < text.size(); ++offset)
        {
            const auto c = static_cast<unsigned char> (text[offset]);
            if (c == '\n')
            {
                ++line;
                column = 1;
            }
            else if ((c & 0xC0) != 0x80)
                ++column;
        }
        return { line, column };
    }

private:
    std::string_view text;
    std::size_t offset = 0;
    int line = 1, column = 1;
};

bool isBareKeyByte (unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isDigit (unsigned char c) { return c >= '0' && c <= '9'; }

int hexValue (unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where a value sits: on a key line, inside an inline table (where a line end breaks the table)
// or as an array element.
enum class Place
{
    line,
    inlineTable,
    array,
};

// One pass over the bytes before the first byte fault. Every error is recorded with its offset and
// stops the parse; errors met at the end of these bytes stand at their end, so that a byte fault
// cutting a valid text short still wins the tie.
class Parser
{
public:
    explicit Parser (std::string_view bytes) : text (bytes), locator (bytes) {}

    bool run (Table& root)
    {
        Table* current = &root;
        int depth = 0;
        for (;;)
        {
            skipBlanks();
            if (atEnd())
                return true;
            const auto c = peek();
            if (c == '#')
                skipComment();
            else if (c == '\n')
                ++pos;
            else if (c == '\r')
                pos += 2; // always CR LF here: a lone CR is a byte fault
            else
            {
                const bool ok = c == '[' ? header (root, current, depth) : keyValue (*current, depth, Place::line);
                if (! ok || ! lineEnd())
                    return false;
            }
        }
    }

    int errorCode = 0;
    std::size_t errorOffset = 0;

private:
    bool fail (int code, std::size_t at)
    {
        errorCode = code;
        errorOffset = at;
        return false;
    }

    bool atEnd() const { return pos >= text.size(); }
    unsigned char peek() const { return static_cast<unsigned char> (text[pos]); }
    bool at (char c) const { return ! atEnd() && text[pos] == c; }

    // The end of the text, a line end or a comment: where nothing more stands on the line.
    bool atLineEnd() const { return atEnd() || peek() == '\n' || peek() == '\r' || peek() == '#'; }

    void skipBlanks()
    {
        while (! atEnd() && (peek() == ' ' || peek() == '\t'))
            ++pos;
    }

    void skipComment()
    {
        while (! atEnd() && peek() != '\n' && peek() != '\r')
            ++pos;
    }

    // Spaces, tabs, comments and line ends, as allowed between array elements.
    void skipBlankLines()
    {
        for (;;)
        {
            skipBlanks();
            if (at ('#'))
                skipComment();
            else if (at ('\n'))
                ++pos;
            else if (at ('\r'))
                pos += 2;
            else
                return;
        }
    }

    bool lineEnd()
    {
        skipBlanks();
        if (at ('#'))
            skipComment();
        if (atEnd())
            return true;
        if (peek() == '\n')
        {
            ++pos;
            return true;
        }
        if (peek() == '\r')
        {
            pos += 2;
            return true;
        }
        return fail (lineEndExpected, pos);
    }

    bool countNode (std::size_t at)
    {
        if (nodes >= maxNodes)
            return fail (tooManyNodes, at);
        ++nodes;
        return true;
    }

    // The position of an offset the parse has just reached (asked in increasing order).
    Position here() { return locator.at (pos); }

    template <typename Positioned>
    static void place (Positioned& item, Position where)
    {
        item.line = where.line;
        item.column = where.column;
    }

    static Table* failed (bool) { return nullptr; }

    // Strings ---------------------------------------------------------------------------------

    bool appendBytes (std::string& out, std::string_view bytes, std::size_t limit, int tooLong, std::size_t start)
    {
        if (bytes.size() > limit - out.size())
            return fail (tooLong, start);
        out.append (bytes);
        return true;
    }

    // An escape at pos (the backslash), decoded into out.
    bool escape (std::string& out, std::size_t limit, int tooLong, std::size_t start)
    {
        const auto backslash = pos++;
        if (atEnd())
            return fail (stringNotClosed, pos);

        const char simple = [c = peek()] {
            switch (c)
            {
                case '"': return '"';
                case '\\': return '\\';
                case 'b': return '\b';
                case 'f': return '\f';
                case 'n': return '\n';
                case 'r': return '\r';
                case 't': return '\t';
                default: return '\0';
            }
        }();
        if (simple != '\0')
        {
            ++pos;
            return appendBytes (out, std::string_view (&simple, 1), limit, tooLong, start);
        }

        if (peek() != 'u' && peek() != 'U')
            return fail (badEscape, backslash);

        const int count = peek() == 'u' ? 4 : 8;
        ++pos;
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++pos)
        {
            const int digit = atEnd() ? -1 : hexValue (peek());
            if (digit < 0)
                return fail (badUnicodeEscape, pos);
            value = value * 16 + static_cast<std::uint32_t> (digit);
        }
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return fail (badUnicodeEscape, backslash);

        char encoded[4];
        std::size_t length = 0;
        if (value < 0x80)
            encoded[length++] = static_cast<char> (value);
        else if (value < 0x800)
        {
            encoded[length++] = static_cast<char> (0xC0 | (value >> 6));
            encoded[length++] = static_cast<char> (0x80 | (value & 0x3F));
        }
        else if (value < 0x10000)
        {
            encoded[length++] = static_cast<char> (0xE0 | (value >> 12));
            encoded[length++] = static_cast<char> (0x80 | ((value >> 6) & 0x3F));
            encoded[length++] = static_cast<char> (0x80 | (value & 0x3F));
        }
        else
        {
            encoded[length++] = static_cast<char> (0xF0 | (value >> 18));
            encoded[length++] = static_cast<char> (0x80 | ((value >> 12) & 0x3F));
            encoded[length++] = static_cast<char> (0x80 | ((value >> 6) & 0x3F));
            encoded[length++] = static_cast<char> (0x80 | (value & 0x3F));
        }
        return appendBytes (out, std::string_view (encoded, length), limit, tooLong, start);
    }

    // A basic string on one line, pos at its opening quote; longer than limit is the error tooLong
    // at start.
    bool basicString (std::string& out, std::size_t limit, int tooLong, std::size_t start)
    {
        ++pos;
        for (;;)
        {
            if (atEnd())
                return fail (stringNotClosed, pos);
            const auto c = peek();
            if (c == '"')
            {
                ++pos;
                return true;
            }
            if (c == '\n' || c == '\r')
                return fail (stringNotClosed, pos);
            if (c == '\\')
            {
                if (! escape (out, limit, tooLong, start))
                    return false;
                continue;
            }
            auto run = pos;
            while (run < text.size() && text[run] != '"' && text[run] != '\\' && text[run] != '\n' && text[run] != '\r')
                ++run;
            if (! appendBytes (out, text.substr (pos, run - pos), limit, tooLong, start))
                return false;
            pos = run;
        }
    }

    // A multi-line basic string, pos at the first of its three opening quotes.
    bool multiLineString (std::string& out, std::size_t start)
    {
        pos += 3;
        if (at ('\n'))
            ++pos;
        else if (at ('\r'))
            pos += 2;

        for (;;)
        {
            if (atEnd())
                return fail (stringNotClosed, pos);
            const auto c = peek();
            if (c == '"')
            {
                auto run = pos;
                while (run < text.size() && text[run] == '"' && run - pos < 5)
                    ++run;
                const auto quotes = run - pos;
                if (quotes < 3)
                {
                    if (! appendBytes (out, text.substr (pos, quotes), maxStringBytes, stringTooLong, start))
                        return false;
                    pos = run;
                    continue;
                }
                // Three close the string; a fourth and fifth before them belong to it.
                if (! appendBytes (out, text.substr (pos, quotes - 3), maxStringBytes, stringTooLong, start))
                    return false;
                pos = run;
                return true;
            }
            if (c == '\\')
            {
                auto after = pos + 1;
                while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
                    ++after;
                if (after < text.size() && (text[after] == '\n' || text[after] == '\r'))
                {
                    // A line-ending backslash trims the line end and the blank space after it.
                    pos = after;
                    while (! atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
                        ++pos;
                    continue;
                }
                if (after > pos + 1)
                    return after >= text.size() ? fail (stringNotClosed, after) : fail (badEscape, pos);
                if (! escape (out, maxStringBytes, stringTooLong, start))
                    return false;
                continue;
            }
            if (c == '\r')
            {
                if (! appendBytes (out, "\n", maxStringBytes, stringTooLong, start))
                    return false;
                pos += 2;
                continue;
            }
            auto run = pos;
            while (run < text.size() && text[run] != '"' && text[run] != '\\' && text[run] != '\r')
                ++run;
            if (! appendBytes (out, text.substr (pos, run - pos), maxStringBytes, stringTooLong, start))
                return false;
            pos = run;
        }
    }

    // Keys ------------------------------------------------------------------------------------

    // One part of a key at pos: a bare key or a quoted one.
    bool keyPart (std::string& part, Place where)
    {
        const auto start = pos;
        part.clear();
        if (where == Place::inlineTable && atLineEnd())
            return fail (inlineTableBroken, pos);
        if (at ('"'))
            return basicString (part, maxKeyBytes, keyTooLong, start);

        auto run = pos;
        while (run < text.size() && isBareKeyByte (static_cast<unsigned char> (text[run])))
            ++run;
        if (run == pos)
            return fail (emptyKey, pos);
        if (run - pos > maxKeyBytes)
            return fail (keyTooLong, start);
        part.assign (text.substr (pos, run - pos));
        pos = run;
        return true;
    }

    // Reads the parts of a key in a table at depth; every part but the last is handed to step
    // as soon as it is read, the last is left in part with its offset and position.
    template <typename Step>
    bool key (int depth, Place where, std::string& part, std::size_t& partAt, Position& partPos, int& parts, Step&& step)
    {
        parts = 0;
        for (;;)
        {
            partAt = pos;
            partPos = here();
            if (depth + parts >= maxDepth)
                return fail (keyTooDeep, partAt);
            if (! keyPart (part, where))
                return false;
            ++parts;
            skipBlanks();
            if (! at ('.'))
                return true;
            ++pos;
            skipBlanks();
            if (! step (part, partAt, partPos))
                return false;
        }
    }

    // A new entry holding a table, counted toward the document's nodes; the key stands at partPos
    // and the table at tablePos (the part, or the header that defines it).
    Table* newTable (Table& parent, std::string& part, std::size_t partAt, Position partPos, Table::Origin origin, Position tablePos)
    {
        if (! countNode (partAt))
            return nullptr;
        Table table;
        table.origin = origin;
        place (table, tablePos);
        auto value = Value::table (std::move (table));
        place (value, tablePos);
        const auto added = parent.insert (std::move (part), std::move (value), partPos.line, partPos.column);
        return parent.entries()[static_cast<std::size_t> (added.index)].value.asTable();
    }

    // A leading part of a dotted key on a key line: steps into the table it names.
    Table* stepDotted (Table& table, std::string& part, std::size_t partAt, Position partPos)
    {
        auto* entry = table.find (part);
        if (entry == nullptr)
            return newTable (table, part, partAt, partPos, Table::Origin::dotted, partPos);
        auto* sub = entry->value.asTable();
        if (sub == nullptr || sub->origin == Table::Origin::inlined)
            return failed (fail (keyTableConflict, partAt));
        if (sub->origin == Table::Origin::header)
            return failed (fail (tableDefinedTwice, partAt));
        sub->origin = Table::Origin::dotted;
        return sub;
    }

    // The last part of a key on a key line must name nothing yet.
    bool isNewKey (const Table& table, std::string_view part, std::size_t partAt)
    {
        const auto* entry = table.find (part);
        if (entry == nullptr)
            return true;
        if (const auto* sub = entry->value.asTable())
            return fail (sub->origin == Table::Origin::inlined ? keyDefinedTwice : keyTableConflict, partAt);
        if (const auto* tables = entry->value.asTableArray())
        {
            for (const auto& element : *tables)
                if (! element.isInline)
                    return fail (keyTableConflict, partAt);
        }
        return fail (keyDefinedTwice, partAt);
    }

    // key = value into table, a table at depth.
    bool keyValue (Table& table, int depth, Place where)
    {
        Table* target = &table;
        std::string part;
        std::size_t partAt = 0;
        Position partPos;
        int parts = 0;
        const bool read = key (depth, where, part, partAt, partPos, parts,
                               [&] (std::string& leading, std::size_t leadingAt, Position leadingPos) {
                                   target = stepDotted (*target, leading, leadingAt, leadingPos);
                                   return target != nullptr;
                               });
        if (! read || ! isNewKey (*target, part, partAt) || ! countNode (partAt))
            return false;

        if (where == Place::inlineTable && atLineEnd())
            return fail (inlineTableBroken, pos);
        if (! at ('='))
            return fail (equalsExpected, pos);
        ++pos;
        skipBlanks();

        Value value;
        if (! parseValue (value, depth + parts, where))
            return false;
        target->insert (std::move (part), std::move (value), partPos.line, partPos.column);
        return true;
    }

    // Headers ---------------------------------------------------------------------------------

    // A leading part of a header path: steps from the root into the table it names.
    Table* stepHeader (Table& table, std::string& part, std::size_t partAt, Position partPos)
    {
        auto* entry = table.find (part);
        if (entry == nullptr)
            return newTable (table, part, partAt, partPos, Table::Origin::implicit, partPos);
        if (auto* sub = entry->value.asTable(); sub != nullptr && sub->origin != Table::Origin::inlined)
            return sub;
        if (auto* tables = entry->value.asTableArray(); tables != nullptr && ! tables->empty() && ! tables->back().isInline)
            return &tables->back();
        return failed (fail (keyTableConflict, partAt));
    }

    // [x]: the table x, defined here.
    Table* defineTable (Table& table, std::string& part, std::size_t partAt, Position partPos, Position headerPos)
    {
        auto* entry = table.find (part);
        if (entry == nullptr)
            return newTable (table, part, partAt, partPos, Table::Origin::header, headerPos);
        auto* sub = entry->value.asTable();
        if (sub == nullptr || sub->origin == Table::Origin::inlined)
            return failed (fail (keyTableConflict, partAt));
        if (sub->origin != Table::Origin::implicit)
            return failed (fail (tableDefinedTwice, partAt));
        sub->origin = Table::Origin::header;
        place (*sub, headerPos);
        return sub;
    }

    // [[x]]: a new table appended to the array of tables x.
    Table* appendTable (Table& table, std::string& part, std::size_t partAt, Position partPos, Position headerPos)
    {
        Table element;
        element.origin = Table::Origin::header;
        place (element, headerPos);

        auto* entry = table.find (part);
        if (entry == nullptr)
        {
            if (! countNode (partAt) || ! countNode (partAt))
                return nullptr;
            std::vector<Table> elements;
            elements.push_back (std::move (element));
            auto value = Value::tableArray (std::move (elements));
            place (value, headerPos);
            const auto added = table.insert (std::move (part), std::move (value), partPos.line, partPos.column);
            return &table.entries()[static_cast<std::size_t> (added.index)].value.asTableArray()->back();
        }
        auto* tables = entry->value.asTableArray();
        if (tables == nullptr || tables->empty() || tables->back().isInline)
            return failed (fail (keyTableConflict, partAt));
        if (tables->size() >= maxElements)
            return failed (fail (tooManyElements, partAt));
        if (! countNode (partAt))
            return nullptr;
        tables->push_back (std::move (element));
        return &tables->back();
    }

    bool header (Table& root, Table*& current, int& depth)
    {
        const auto headerPos = here();
        ++pos;
        const bool isArray = at ('[');
        if (isArray)
            ++pos;
        skipBlanks();

        Table* table = &root;
        std::string part;
        std::size_t partAt = 0;
        Position partPos;
        int parts = 0;
        const bool read = key (0, Place::line, part, partAt, partPos, parts,
                               [&] (std::string& leading, std::size_t leadingAt, Position leadingPos) {
                                   table = stepHeader (*table, leading, leadingAt, leadingPos);
                                   return table != nullptr;
                               });
        if (! read)
            return false;
        table = isArray ? appendTable (*table, part, partAt, partPos, headerPos) : defineTable (*table, part, partAt, partPos, headerPos);
        if (table == nullptr)
            return false;

        for (int closing = isArray ? 2 : 1; closing > 0; --closing)
        {
            if (! at (']'))
                return fail (headerNotClosed, pos);
            ++pos;
        }
        current = table;
        depth = parts;
        return true;
    }

    // Values ----------------------------------------------------------------------------------

    // A value at pos; a table value would stand at depth.
    bool parseValue (Value& value, int depth, Place where)
    {
        const auto start = pos;
        if (atLineEnd())
            return fail (where == Place::inlineTable ? inlineTableBroken : valueExpected, pos);
        const auto startPos = here();

        const auto c = peek();
        if (c == ',' || c == ']' || c == '}')
            return fail (valueExpected, pos);
        if (c == '"')
        {
            std::string bytes;
            const bool multiLine = text.substr (pos, 3) == "\"\"\"";
            if (! (multiLine ? multiLineString (bytes, start) : basicString (bytes, maxStringBytes, stringTooLong, start)))
                return false;
            value = Value::string (std::move (bytes));
        }
        else if (c == '[')
        {
            if (where == Place::array)
                return fail (startsNoValue, pos);
            if (! array (value, depth))
                return false;
        }
        else if (c == '{')
        {
            Table table;
            if (! inlineTable (table, depth))
                return false;
            value = Value::table (std::move (table));
        }
        else if (isDigit (c) || c == '+' || c == '-' || c == 't' || c == 'f')
        {
            if (! token (value))
                return false;
        }
        else
            return fail (startsNoValue, pos);

        place (value, startPos);
        return true;
    }

    // A boolean or a number: the bytes up to the next space, tab, line end, '#', ',', ']' or '}'.
    // A malformed one fails at the first byte that no valid token has there, or at its end when
    // it stops short.
    bool token (Value& value)
    {
        const auto start = pos;
        auto end = pos;
        while (end < text.size())
        {
            const char c = text[end];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == ',' || c == ']' || c == '}')
                break;
            ++end;
        }
        const auto word = text.substr (start, end - start);

        if (word[0] == 't' || word[0] == 'f')
        {
            const std::string_view expected = word[0] == 't' ? "true" : "false";
            std::size_t same = 0;
            while (same < word.size() && same < expected.size() && word[same] == expected[same])
                ++same;
            if (same != expected.size() || word.size() != expected.size())
                return fail (malformedNumber, start + same);
            value = Value::boolean (word[0] == 't');
            pos = end;
            return true;
        }

        std::size_t i = 0;
        const bool negative = word[0] == '-';
        if (word[0] == '+' || word[0] == '-')
            ++i;

        // The magnitude of all digits, exact up to 2^63; beyond that only marked as too large.
        constexpr std::uint64_t largest = std::uint64_t (1) << 63;
        std::uint64_t magnitude = 0;
        bool tooLarge = false;
        int places = 0;

        // A run of digits with single underscores between them.
        auto digits = [&] (bool fraction) {
            if (i >= word.size() || ! isDigit (static_cast<unsigned char> (word[i])))
                return fail (malformedNumber, start + i);
            const bool leadingZero = ! fraction && word[i] == '0';
            for (;;)
            {
                if (fraction && ++places > 9)
                    return fail (tooManyPlaces, start + i);
                const auto digit = static_cast<std::uint64_t> (word[i] - '0');
                if (magnitude > (largest - digit) / 10)
                    tooLarge = true;
                else
                    magnitude = magnitude * 10 + digit;
                ++i;
                // The integer part starts with 0 only when it is exactly 0.
                if (leadingZero && i < word.size() && (word[i] == '_' || isDigit (static_cast<unsigned char> (word[i]))))
                    return fail (malformedNumber, start + i);
                if (i < word.size() && word[i] == '_')
                {
                    ++i;
                    if (i >= word.size() || ! isDigit (static_cast<unsigned char> (word[i])))
                        return fail (malformedNumber, start + i);
                    continue;
                }
                if (i < word.size() && isDigit (static_cast<unsigned char> (word[i])))
                    continue;
                return true;
            }
        };

        if (! digits (false))
            return false;

        const bool isDecimal = i < word.size() && word[i] == '.';
        if (isDecimal)
        {
            ++i;
            if (! digits (true))
                return false;
        }
        if (i < word.size())
            return fail (malformedNumber, start + i);

        if (! isDecimal)
        {
            if (tooLarge || magnitude > (negative ? largest : largest - 1))
                return fail (integerOutOfRange, start);
            value = Value::integer (negative ? static_cast<std::int64_t> (0 - magnitude) : static_cast<std::int64_t> (magnitude));
        }
        else
        {
            if (tooLarge || magnitude > (std::uint64_t (1) << 53))
                return fail (decimalOutOfRange, start);
            Decimal d;
            d.digits = negative ? -static_cast<std::int64_t> (magnitude) : static_cast<std::int64_t> (magnitude);
            d.places = static_cast<std::uint8_t> (places);
            d.negativeZero = negative && magnitude == 0;
            value = Value::decimal (d);
        }
        pos = end;
        return true;
    }

    // [ ... ], pos at '['; scalars of one kind, or inline tables (an array of tables) at depth.
    bool array (Value& value, int depth)
    {
        std::vector<Value> scalars;
        std::vector<Table> tables;
        ++pos;
        for (std::size_t count = 0;; ++count)
        {
            skipBlankLines();
            if (atEnd())
                return fail (arrayNotClosed, pos);
            if (at (']'))
                break;

            const auto elementAt = pos;
            if (count >= maxElements)
                return fail (tooManyElements, elementAt);
            if (at ('{'))
            {
                if (! countNode (elementAt))
                    return false;
                Table table;
                if (! inlineTable (table, depth))
                    return false;
                if (! scalars.empty())
                    return fail (arrayMixesKinds, elementAt);
                tables.push_back (std::move (table));
            }
            else
            {
                Value element;
                if (! parseValue (element, depth, Place::array))
                    return false;
                if (! tables.empty() || (! scalars.empty() && scalars.front().kind() != element.kind()))
                    return fail (arrayMixesKinds, elementAt);
                scalars.push_back (std::move (element));
            }

            skipBlankLines();
            if (atEnd())
                return fail (arrayNotClosed, pos);
            if (at (']'))
                break;
            if (! at (','))
                return fail (arraySeparatorExpected, pos);
            ++pos;
        }
        ++pos;
        value = tables.empty() ? Value::array (std::move (scalars)) : Value::tableArray (std::move (tables));
        return true;
    }

    // { ... } on one line, pos at '{'; the table stands at depth.
    bool inlineTable (Table& table, int depth)
    {
        table.isInline = true;
        table.origin = Table::Origin::inlined;
        place (table, here());
        ++pos;
        skipBlanks();
        if (! at ('}'))
        {
            for (;;)
            {
                if (! keyValue (table, depth, Place::inlineTable))
                    return false;
                skipBlanks();
                if (! at (','))
                    break;
                ++pos;
                skipBlanks();
            }
        }
        if (atLineEnd())
            return fail (inlineTableBroken, pos);
        if (! at ('}'))
            return fail (inlineSeparatorExpected, pos);
        ++pos;
        return true;
    }

    std::string_view text;
    std::size_t pos = 0;
    Locator locator;
    std::size_t nodes = 0;
};

ParseError errorAt (std::string_view text, std::size_t offset, int code)
{
    Locator locator (text);
    const auto [line, column] = locator.at (offset);
    return { code, line, column };
}
} // namespace

Parsed parse (std::string_view text)
{
    Parsed result;
    if (text.size() > maxTextBytes)
    {
        result.error = errorAt (text, maxTextBytes, textTooLong);
        return result;
    }

    const auto fault = firstByteFault (text);
    Parser parser (fault ? text.substr (0, fault->offset) : text);
    Table root;
    root.line = root.column = 1;

    if (! parser.run (root))
    {
        const bool faultFirst = fault && fault->offset <= parser.errorOffset;
        result.error = faultFirst ? errorAt (text, fault->offset, fault->code) : errorAt (text, parser.errorOffset, parser.errorCode);
    }
    else if (fault)
        result.error = errorAt (text, fault->offset, fault->code);
    else if (! fits (root))
        result.error = errorAt (text, text.size(), writerRefuses);
    else
        result.root = std::move (root);
    return result;
}
} // namespace cabir::toml
