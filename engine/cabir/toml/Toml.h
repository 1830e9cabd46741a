#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The small document engine behind a cabinet description's text: a strict subset of TOML with
// hard limits on size and nesting, numbered errors instead of messages, and decimals held as exact
// fixed-point numbers so that a value is written back with the digits it was read with. Nothing
// here throws for bad input; documents are plain values, so any thread may use its own.
namespace cabir::toml
{
// Limits shared by the reader and the writer.
inline constexpr std::size_t maxTextBytes = 1048576;
inline constexpr int maxDepth = 16;               // tables below the root; the 16th level holds no keys
inline constexpr std::size_t maxNodes = 65536;    // values and tables in one document
inline constexpr std::size_t maxElements = 65536; // elements of one array
inline constexpr std::size_t maxKeyBytes = 256;
inline constexpr std::size_t maxStringBytes = 65536;

// digits / 10^places. Valid only with places 1..9, |digits| at most 2^53 and the negative-zero
// mark only on zero digits (it records a written minus zero such as -0.0 or -0.000).
struct Decimal
{
    std::int64_t digits = 0;
    std::uint8_t places = 1;
    bool negativeZero = false;

    bool isValid() const;
    double toDouble() const; // -0.0 when the negative-zero mark is set
};

class Table;

// One value with the line and column where it started in the text (both from 1, columns in code
// points; zero when built in memory).
class Value
{
public:
    enum class Kind
    {
        string,
        integer,
        decimal,
        boolean,
        array, // scalars of one kind
        table,
        tableArray, // an array of tables, from [[headers]] or an array of inline tables
    };

    static Value string (std::string bytes);
    static Value integer (std::int64_t value);
    static Value decimal (Decimal value);
    static Value boolean (bool value);
    static Value array (std::vector<Value> elements);
    static Value table (Table value);
    static Value tableArray (std::vector<Table> elements);

    Value();
    Value (const Value&);
    Value (Value&&) noexcept;
    Value& operator= (const Value&);
    Value& operator= (Value&&) noexcept;
    ~Value();

    Kind kind() const { return valueKind; }

    // The value when it is of that kind, else null.
    const std::string* asString() const;
    const std::int64_t* asInteger() const;
    const Decimal* asDecimal() const;
    const bool* asBoolean() const;
    const std::vector<Value>* asArray() const;
    const Table* asTable() const;
    Table* asTable();
    const std::vector<Table>* asTableArray() const;
    std::vector<Table>* asTableArray();

    int line = 0;
    int column = 0;

private:
    struct Payload;
    Kind valueKind = Kind::integer;
    std::unique_ptr<Payload> payload;
};

// A table: entries in insertion order (the order they are written in) with a height-balanced
// search tree beside them for lookups in logarithmic time.
class Table
{
public:
    // How the table came to be; decides which later headers and dotted keys may extend it.
    enum class Origin : std::uint8_t
    {
        implicit = 0, // created as the parent of a header path
        dotted = 1,   // created or extended by dotted keys
        header = 2,   // defined by a [header] or as an element of [[array]]
        inlined = 3,  // written as { ... }
    };

    struct Entry
    {
        std::string key;
        Value value;
        int line = 0; // of the key
        int column = 0;
    };

    struct Inserted
    {
        bool inserted = false; // false when the key was present; nothing changed then
        int index = -1;        // the entry's position in insertion order
    };

    // Appends the entry unless the key is present.
    Inserted insert (std::string key, Value value, int line = 0, int column = 0);

    const Entry* find (std::string_view key) const;
    Entry* find (std::string_view key);

    const std::vector<Entry>& entries() const { return items; }
    std::vector<Entry>& entries() { return items; } // values may change; keys must not

    bool isInline = false; // written as { ... } and written back that way
    int line = 0;
    int column = 0;
    Origin origin = Origin::header;

private:
    struct Node
    {
        int left = 0; // entry numbers from 1; 0 means none
        int right = 0;
        int height = 1;
    };

    std::vector<Entry> items;
    std::vector<Node> nodes; // parallel to items
    int root = 0;
};

// The first error in a text: its code (0..31) and where it stands (both from 1).
struct ParseError
{
    int code = 0;
    int line = 1;
    int column = 1;
};

// The root table of a parsed text, or the first error.
struct Parsed
{
    Table root;
    std::optional<ParseError> error;

    bool ok() const { return ! error.has_value(); }
};

Parsed parse (std::string_view text);

// The table's text, or nothing when a limit or an invalid value refuses it (never a partial text).
std::optional<std::string> write (const Table& root);

// Whether write would succeed; walks the document as write does without building the text.
bool fits (const Table& root);

// A key written as the writer writes keys: bare when it holds only A-Z, a-z, 0-9, '_' and '-' and
// is not empty, else quoted with escapes.
std::string writeKey (std::string_view key);

// A problem a key reader found. Diagnostics of the kinds missing, wrong type and out of range are
// fatal; a stray key is fatal unless the reader tolerates strays.
struct Diagnostic
{
    enum class Kind
    {
        missing = 0,
        wrongType = 1,
        outOfRange = 2,
        stray = 3,
    };

    Kind kind = Kind::missing;
    bool tolerated = false;
    std::string path; // dotted path of the key
    int line = 0;
    int column = 0;

    bool isFatal() const { return ! tolerated; }
};

// Reads the keys of one table for a consumer, marking each entry it reads; a problem becomes a
// diagnostic in the shared list and leaves the target unchanged.
class Reader
{
public:
    Reader (const Table& table, std::vector<Diagnostic>& diagnostics, bool tolerateStray, std::string path);

    // The key's value, marked read; null when absent (a diagnostic unless optional).
    const Value* find (std::string_view key, bool optional);

    bool readInteger (std::string_view key, std::int64_t& target, std::optional<std::int64_t> minimum = {},
                      std::optional<std::int64_t> maximum = {}, bool optional = true);
    bool readString (std::string_view key, std::string& target, bool optional = true);
    bool readBool (std::string_view key, bool& target);

    // An integer of magnitude at most 900,719,925,474,099 or a valid decimal, as a double.
    bool readNumber (std::string_view key, double& target, std::optional<double> minimum = {},
                     std::optional<double> maximum = {});

    // An optional sub-table (header section or inline); another kind is a wrong type.
    const Table* readTable (std::string_view key);

    // A stray-key diagnostic for every entry not read; only the first call reports.
    void reportUnread();

    // The dotted path of a key of this table.
    std::string pathOf (std::string_view key) const;

private:
    void add (Diagnostic::Kind kind, std::string_view key, int line, int column);
    bool refuse (Diagnostic::Kind kind, std::string_view key); // at the key; always false

    const Table& table;
    std::vector<Diagnostic>& diagnostics;
    bool tolerateStray;
    std::string path;
    std::vector<bool> read;
    bool reported = false;
};
} // namespace cabir::toml
