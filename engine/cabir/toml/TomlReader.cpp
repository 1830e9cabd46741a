#include "cabir/toml/Toml.h"

namespace cabir::toml
{
namespace
{
// The largest integer magnitude read as a number: far inside what a double holds exactly.
constexpr std::int64_t largestNumberInteger = 900719925474099;
} // namespace

Reader::Reader (const Table& t, std::vector<Diagnostic>& list, bool tolerate, std::string tablePath)
    : table (t), diagnostics (list), tolerateStray (tolerate), path (std::move (tablePath)), read (t.entries().size(), false)
{
}

std::string Reader::pathOf (std::string_view key) const
{
    return path.empty() ? writeKey (key) : path + "." + writeKey (key);
}

void Reader::add (Diagnostic::Kind kind, std::string_view key, int line, int column)
{
    Diagnostic d;
    d.kind = kind;
    d.tolerated = kind == Diagnostic::Kind::stray && tolerateStray;
    d.path = pathOf (key);
    d.line = line;
    d.column = column;
    diagnostics.push_back (std::move (d));
}

const Value* Reader::find (std::string_view key, bool optional)
{
    const auto* entry = table.find (key);
    if (entry == nullptr)
    {
        if (! optional)
            add (Diagnostic::Kind::missing, key, table.line, table.column);
        return nullptr;
    }
    const auto index = static_cast<std::size_t> (entry - table.entries().data());
    if (index < read.size())
        read[index] = true;
    return &entry->value;
}

bool Reader::refuse (Diagnostic::Kind kind, std::string_view key)
{
    const auto* entry = table.find (key);
    add (kind, key, entry != nullptr ? entry->line : table.line, entry != nullptr ? entry->column : table.column);
    return false;
}

bool Reader::readInteger (std::string_view key, std::int64_t& target, std::optional<std::int64_t> minimum,
                          std::optional<std::int64_t> maximum, bool optional)
{
    const auto* value = find (key, optional);
    if (value == nullptr)
        return false;
    const auto* integer = value->asInteger();
    if (integer == nullptr)
        return refuse (Diagnostic::Kind::wrongType, key);
    if ((minimum && *integer < *minimum) || (maximum && *integer > *maximum))
        return refuse (Diagnostic::Kind::outOfRange, key);
    target = *integer;
    return true;
}

bool Reader::readString (std::string_view key, std::string& target, bool optional)
{
    const auto* value = find (key, optional);
    if (value == nullptr)
        return false;
    const auto* text = value->asString();
    if (text == nullptr)
        return refuse (Diagnostic::Kind::wrongType, key);
    target = *text;
    return true;
}

bool Reader::readBool (std::string_view key, bool& target)
{
    const auto* value = find (key, true);
    if (value == nullptr)
        return false;
    const auto* flag = value->asBoolean();
    if (flag == nullptr)
        return refuse (Diagnostic::Kind::wrongType, key);
    target = *flag;
    return true;
}

bool Reader::readNumber (std::string_view key, double& target, std::optional<double> minimum, std::optional<double> maximum)
{
    const auto* value = find (key, true);
    if (value == nullptr)
        return false;

    double number = 0.0;
    if (const auto* integer = value->asInteger())
    {
        if (*integer < -largestNumberInteger || *integer > largestNumberInteger)
            return refuse (Diagnostic::Kind::outOfRange, key);
        number = static_cast<double> (*integer);
    }
    else if (const auto* decimal = value->asDecimal())
    {
        if (! decimal->isValid())
            return refuse (Diagnostic::Kind::outOfRange, key);
        number = decimal->toDouble();
    }
    else
        return refuse (Diagnostic::Kind::wrongType, key);

    if ((minimum && number < *minimum) || (maximum && number > *maximum))
        return refuse (Diagnostic::Kind::outOfRange, key);
    target = number;
    return true;
}

const Table* Reader::readTable (std::string_view key)
{
    const auto* value = find (key, true);
    if (value == nullptr)
        return nullptr;
    const auto* sub = value->asTable();
    if (sub == nullptr)
        refuse (Diagnostic::Kind::wrongType, key);
    return sub;
}

void Reader::reportUnread()
{
    if (reported)
        return;
    reported = true;
    const auto& entries = table.entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (i >= read.size() || ! read[i])
            add (Diagnostic::Kind::stray, entries[i].key, entries[i].line, entries[i].column);
}
} // namespace cabir::toml
