#include "editions/c/scene/SpriteSheet.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace kestruneamp::fathomel
{
namespace
{
// White space of the classic "C" locale.
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a text the way a scanf pattern of literals, white space and %d / %lf does: white space in
// the pattern skips any white space, a literal must match, a number skips white space first.
// Integers are checked: one outside the int range is no match (scanf would leave it undefined).
class Scanner
{
public:
    explicit Scanner (std::string_view t) : text (t) {}

    bool literal (std::string_view word)
    {
        for (const char c : word)
        {
            if (isSpace (c))
            {
                skipSpace();
                continue;
            }
            if (at >= text.size() || text[at] != c)
                return false;
            ++at;
        }
        return true;
    }

    std::optional<int> integer()
    {
        skipSpace();
        std::size_t end = at;
        if (end < text.size() && (text[end] == '+' || text[end] == '-'))
            ++end;
        const std::size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == digits)
            return std::nullopt;
        // Digits after a sign: from_chars takes a minus but no plus.
        const std::size_t from = text[at] == '+' ? at + 1 : at;
        int value = 0;
        const auto result = std::from_chars (text.data() + from, text.data() + end, value);
        if (result.ec != std::errc {} || result.ptr != text.data() + end)
            return std::nullopt;
        at = end;
        return value;
    }

    std::optional<double> real()
    {
        skipSpace();
        double value = 0.0;
        const auto used = readNumber (text.substr (at), value);
        if (used == 0)
            return std::nullopt;
        at += used;
        return value;
    }

    // The longest number at the start of s (an optional sign, then what from_chars reads); the
    // count of characters it took, 0 when none.
    static std::size_t readNumber (std::string_view s, double& value)
    {
        std::size_t sign = 0;
        if (! s.empty() && s[0] == '+')
            sign = 1;
        if (sign == 1 && s.size() > 1 && s[1] == '-')
            return 0;
        const auto result = std::from_chars (s.data() + sign, s.data() + s.size(), value);
        if (result.ec == std::errc::invalid_argument)
            return 0;
        const auto used = static_cast<std::size_t> (result.ptr - s.data());
        if (result.ec == std::errc::result_out_of_range)
            value = beyondRange (s.substr (0, used));
        return used;
    }

private:
    // A number too large or too small for a double, as the C library reads it: an infinity or a
    // zero of its sign.
    static double beyondRange (std::string_view number)
    {
        const bool negative = ! number.empty() && number[0] == '-';
        bool large = false;
        if (const auto e = number.find_first_of ("eE"); e != std::string_view::npos)
            large = number.find ('-', e) == std::string_view::npos;
        else
            large = number.substr (0, number.find ('.')).find_first_of ("123456789") != std::string_view::npos;
        const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }

    void skipSpace()
    {
        while (at < text.size() && isSpace (text[at]))
            ++at;
    }

    std::string_view text;
    std::size_t at = 0;
};

void readCells (std::string_view from, SpriteSheet& sheet)
{
    Scanner s (from);
    if (! s.literal ("cells "))
        return;
    const auto width = s.integer();
    if (! width || ! s.literal (" x "))
        return;
    const auto height = s.integer();
    if (! height || ! s.literal (" px, "))
        return;
    const auto scale = s.real();
    if (! scale || *width <= 0 || *height <= 0 || ! std::isfinite (*scale))
        return;
    sheet.cellWidth = *width;
    sheet.cellHeight = *height;
    sheet.pixelsPerMetre = *scale;
}

void readAtlas (std::string_view from, SpriteSheet& sheet)
{
    Scanner s (from);
    if (! s.literal ("atlas "))
        return;
    const auto columns = s.integer();
    if (! columns || ! s.literal (" x "))
        return;
    const auto rows = s.integer();
    if (! rows || *columns <= 0 || *rows <= 0)
        return;
    sheet.columns = *columns;
    sheet.rows = *rows;
}

void readHeader (std::string_view line, SpriteSheet& sheet)
{
    if (const auto cells = line.find ("cells "); cells != std::string_view::npos)
        readCells (line.substr (cells), sheet);
    if (const auto atlas = line.find ("atlas "); atlas != std::string_view::npos)
        readAtlas (line.substr (atlas), sheet);
}

// A lamp token's number: what a number at its start reads, NaN when it begins none.
double numberOf (std::string_view token)
{
    double value = 0.0;
    return Scanner::readNumber (token, value) > 0 ? value : std::numeric_limits<double>::quiet_NaN();
}

void readLine (std::string_view line, SpriteSheet& sheet)
{
    if (! line.empty() && line[0] == '#' && line.size() > 11 && line.find ("px per metre") != std::string_view::npos)
    {
        readHeader (line, sheet);
        return;
    }
    std::string_view tokens[7];
    std::size_t count = 0, at = 0;
    while (count < 7)
    {
        while (at < line.size() && isSpace (line[at]))
            ++at;
        if (at == line.size())
            break;
        const std::size_t start = at;
        while (at < line.size() && ! isSpace (line[at]))
            ++at;
        tokens[count++] = line.substr (start, at - start);
    }
    if (count == 0)
        return;
    if (tokens[0] == "cell")
        sheet.cells.emplace_back();
    else if (tokens[0] == "lamp" && ! sheet.cells.empty() && count == 7)
        sheet.cells.back().push_back (
            { numberOf (tokens[2]), numberOf (tokens[3]), numberOf (tokens[4]), numberOf (tokens[5]), numberOf (tokens[6]) });
}
} // namespace

SpriteSheet parseSpriteSheet (std::string_view text)
{
    SpriteSheet sheet;
    sheet.text = std::string (text);
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto end = text.find ('\n', at);
        const auto line = text.substr (at, end == std::string_view::npos ? std::string_view::npos : end - at);
        readLine (line, sheet);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return sheet;
}
} // namespace kestruneamp::fathomel
