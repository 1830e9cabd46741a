#include "cabir/toml/Toml.h"

#include <variant>

namespace cabir::toml
{
namespace
{
constexpr std::int64_t largestDigits = std::int64_t (1) << 53;
constexpr double powersOfTen[] = { 1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9 };
} // namespace

bool Decimal::isValid() const
{
    return places >= 1 && places <= 9 && digits >= -largestDigits && digits <= largestDigits && (! negativeZero || digits == 0);
}

double Decimal::toDouble() const
{
    if (negativeZero)
        return -0.0;
    // Both operands are exact in a double, so the quotient is the correctly rounded value.
    return static_cast<double> (digits) / powersOfTen[places <= 9 ? places : 9];
}

// The variant's alternatives follow the order of Value::Kind.
struct Value::Payload
{
    std::variant<std::string, std::int64_t, Decimal, bool, std::vector<Value>, Table, std::vector<Table>> data;
};

Value Value::string (std::string bytes)
{
    Value v;
    v.valueKind = Kind::string;
    v.payload = std::make_unique<Payload> (Payload { std::move (bytes) });
    return v;
}

Value Value::integer (std::int64_t value)
{
    Value v;
    v.valueKind = Kind::integer;
    v.payload = std::make_unique<Payload> (Payload { value });
    return v;
}

Value Value::decimal (Decimal value)
{
    Value v;
    v.valueKind = Kind::decimal;
    v.payload = std::make_unique<Payload> (Payload { value });
    return v;
}

Value Value::boolean (bool value)
{
    Value v;
    v.valueKind = Kind::boolean;
    v.payload = std::make_unique<Payload> (Payload { value });
    return v;
}

Value Value::array (std::vector<Value> elements)
{
    Value v;
    v.valueKind = Kind::array;
    v.payload = std::make_unique<Payload> (Payload { std::move (elements) });
    return v;
}

Value Value::table (Table value)
{
    Value v;
    v.valueKind = Kind::table;
    v.payload = std::make_unique<Payload> (Payload { std::move (value) });
    return v;
}

Value Value::tableArray (std::vector<Table> elements)
{
    Value v;
    v.valueKind = Kind::tableArray;
    v.payload = std::make_unique<Payload> (Payload { std::move (elements) });
    return v;
}

Value::Value() = default;

Value::Value (const Value& other)
    : line (other.line), column (other.column), valueKind (other.valueKind),
      payload (other.payload != nullptr ? std::make_unique<Payload> (*other.payload) : nullptr)
{
}

Value::Value (Value&& other) noexcept
    : line (other.line), column (other.column), valueKind (other.valueKind), payload (std::move (other.payload))
{
    other.valueKind = Kind::integer; // a moved-from value reads as the integer 0
}

Value& Value::operator= (const Value& other)
{
    if (this != &other)
        *this = Value (other);
    return *this;
}

Value& Value::operator= (Value&& other) noexcept
{
    line = other.line;
    column = other.column;
    valueKind = other.valueKind;
    payload = std::move (other.payload);
    other.valueKind = Kind::integer;
    return *this;
}

Value::~Value() = default;

namespace
{
// A default or moved-from value holds no payload and reads as the integer 0.
const std::int64_t zero = 0;

template <typename T, typename Held>
auto held (Held* payload) -> decltype (std::get_if<T> (&payload->data))
{
    return payload != nullptr ? std::get_if<T> (&payload->data) : nullptr;
}
} // namespace

const std::string* Value::asString() const { return held<std::string> (static_cast<const Payload*> (payload.get())); }
const std::int64_t* Value::asInteger() const
{
    if (valueKind == Kind::integer && payload == nullptr)
        return &zero;
    return held<std::int64_t> (static_cast<const Payload*> (payload.get()));
}
const Decimal* Value::asDecimal() const { return held<Decimal> (static_cast<const Payload*> (payload.get())); }
const bool* Value::asBoolean() const { return held<bool> (static_cast<const Payload*> (payload.get())); }
const std::vector<Value>* Value::asArray() const { return held<std::vector<Value>> (static_cast<const Payload*> (payload.get())); }
const Table* Value::asTable() const { return held<Table> (static_cast<const Payload*> (payload.get())); }
Table* Value::asTable() { return held<Table> (payload.get()); }
const std::vector<Table>* Value::asTableArray() const { return held<std::vector<Table>> (static_cast<const Payload*> (payload.get())); }
std::vector<Table>* Value::asTableArray() { return held<std::vector<Table>> (payload.get()); }
} // namespace cabir::toml
