#include "capture/RigRecords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace wendmark::rigplayer
{
namespace
{
// A boost control rests at the value that reads as "off".
bool readsAsOff (std::string_view value)
{
    const auto word = foldedWord (value);
    return word.empty() || word == "0" || word == "no" || word == "off" || word == "false";
}

// A gain control rests at its middle: half the sweep, or half the sum of its extreme settings.
std::string gainDefault (const Control& control)
{
    bool any = false;
    int largest = 0, smallest = 0;
    for (const auto& value : control.values)
    {
        int number = 0;
        if (! positionNumber (value, number))
            continue;
        largest = any ? std::max (largest, number) : number;
        smallest = any ? std::min (smallest, number) : number;
        any = true;
    }

    if (! any)
        return control.values.front();

    const int middle = (control.sweep > 0 ? control.sweep : largest + smallest) / 2;
    const std::string* best = nullptr;
    int bestDistance = 0;

    for (const auto& value : control.values)
    {
        int number = 0;
        if (! positionNumber (value, number))
            continue;
        const int distance = std::abs (number - middle);
        if (best == nullptr || distance < bestDistance)
        {
            best = &value;
            bestDistance = distance;
        }
    }
    return *best;
}
} // namespace

std::string_view trimWhiteSpace (std::string_view text)
{
    const auto isSpace = [] (char c) { return c == ' ' || (c >= 9 && c <= 13); };
    while (! text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isSpace (text.back()))
        text.remove_suffix (1);
    return text;
}

std::string foldedWord (std::string_view text)
{
    std::string word (trimWhiteSpace (text));
    for (auto& c : word)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return word;
}

bool positionNumber (std::string_view text, int& value)
{
    text = trimWhiteSpace (text);
    if (text.empty() || text.size() > 6)
        return false;

    int number = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    value = number;
    return true;
}

bool bandTypeFromText (std::string_view text, int& type)
{
    static constexpr std::pair<std::string_view, BandType> words[] {
        { "low_shelf", lowShelf }, { "bell", bell }, { "high_shelf", highShelf }, { "tilt", tilt }
    };

    for (const auto& [word, band] : words)
    {
        if (text == word)
        {
            type = band;
            return true;
        }
    }
    return false;
}

std::string Control::defaultValue() const
{
    if (values.empty())
        return {};

    if (role == boost)
    {
        for (const auto& value : values)
            if (readsAsOff (value))
                return value;
        return values.front();
    }

    if (role == gain)
        return gainDefault (*this);

    return values.front();
}

bool Section::normOf (std::string_view setting, double& norm) const
{
    int number = 0;
    if (sweep <= 0 || ! positionNumber (setting, number))
        return false;

    norm = std::clamp (static_cast<double> (number) / sweep, 0.0, 1.0);
    return true;
}

double Section::offsetFromReference (double norm) const
{
    int reference = 0;
    if (sweep <= 0 || ! positionNumber (this->reference, reference) || reference > sweep)
        return 0.0;

    const double f = std::clamp (norm, 0.0, 1.0);
    const double g = static_cast<double> (reference) / sweep;

    if (std::abs (f - g) < 1e-12)
        return 0.0;
    if (f < g)
        return (f - g) / g;
    return g < 1.0 ? (f - g) / (1.0 - g) : 0.0;
}

bool Section::sweepAt (std::string_view setting, double& hz, double& q) const
{
    if (positions.empty())
        return false;

    // A frequency that overflows counts as no frequency: the band it drives stays off.
    const auto give = [&] (double h, double qq) {
        if (! std::isfinite (h) || ! std::isfinite (qq))
            return false;
        hz = h;
        q = qq;
        return true;
    };

    for (const auto& position : positions)
        if (position.value == setting)
            return position.hz > 0.0 && give (position.hz, position.q);

    double norm = 0.0;
    if (! normOf (setting, norm))
        return false;

    std::size_t high = 0;
    std::size_t low = 0;
    if (norm <= positions.front().norm)
        low = high = 0;
    else if (norm >= positions.back().norm)
        low = high = positions.size() - 1;
    else
    {
        high = 1;
        while (high < positions.size() && positions[high].norm < norm)
            ++high;
        low = high - 1;
    }

    const auto& lo = positions[low];
    const auto& hi = positions[high];
    if (! (lo.hz > 0.0) || ! (hi.hz > 0.0))
        return false;

    if (low == high || ! (hi.norm > lo.norm))
        return give (lo.hz, lo.q);

    const double t = (norm - lo.norm) / (hi.norm - lo.norm);
    return give (lo.hz * std::pow (hi.hz / lo.hz, t), lo.q + (hi.q - lo.q) * t);
}

std::pair<double, double> Blend::gainsAt (std::string_view setting) const
{
    // -120 dB or less is silence.
    const auto linear = [] (double db) { return db <= -120.0 ? 0.0 : std::pow (10.0, db / 20.0); };
    const double dryLevel = linear (dry_level_db);
    const auto signedDry = [&] (double dry) { return polarity < 0 ? -dry : dry; };

    int number = 0;
    if (sweep > 0 && positionNumber (setting, number))
    {
        if (positions.empty())
            return { 0.0, 1.0 };
        const double m = std::clamp (static_cast<double> (number) / sweep, 0.0, 1.0);
        const auto gainsOf = [&] (const Position& p) { return std::pair { signedDry (linear (p.dry_db) * dryLevel), linear (p.wet_db) }; };
        if (positions.size() == 1 || m <= positions.front().norm)
            return gainsOf (positions.front());
        if (m >= positions.back().norm)
            return gainsOf (positions.back());

        std::size_t upper = 1;
        while (positions[upper].norm < m)
            ++upper;
        const auto& lo = positions[upper - 1];
        const auto& hi = positions[upper];
        const double gap = hi.norm - lo.norm;
        const double t = gap > 1e-12 ? (m - lo.norm) / gap : 0.0;
        // Amplitudes, not decibels, are interpolated.
        const double dry = dryLevel * (linear (lo.dry_db) + t * (linear (hi.dry_db) - linear (lo.dry_db)));
        const double wet = linear (lo.wet_db) + t * (linear (hi.wet_db) - linear (lo.wet_db));
        return { signedDry (dry), wet };
    }

    for (const auto& p : positions)
        if (p.value == setting)
            return { signedDry (linear (p.dry_db) * dryLevel), linear (p.wet_db) };
    return { 0.0, 1.0 };
}
} // namespace wendmark::rigplayer
