#include "capture/RigBands.h"

#include "capture/EqBandDesign.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace wendmark::rigplayer
{
namespace
{
using Follower = std::function<bool (const std::string&, double&, double&)>;

bool placedAt (const Section& section, int placement)
{
    return section.placement == (placement == 0 ? "pre" : "post");
}

// A section whose positions stand for a frequency and Q that other sections' bands follow.
bool isSelector (const Section& section)
{
    return ! section.positions.empty() && section.sections.empty() && section.positions.front().hz > 0.0;
}

// Yields the current frequency and Q of a named selector section, read from its value, else its
// default, else its reference; it adds no value entry.
Follower followerOf (const std::vector<Section>& sections, const TextMap& values)
{
    return [&sections, &values] (const std::string& name, double& hz, double& q) {
        for (const auto& section : sections)
        {
            if (section.name != name || ! isSelector (section))
                continue;
            const auto found = values.find (name);
            const std::string& value = found != values.end()        ? found->second
                                       : ! section.default_.empty() ? section.default_
                                                                    : section.reference;
            return section.sweepAt (value, hz, q);
        }
        return false;
    };
}

// The bands a sweep section's own bands give at its value: gains scaled by how far the value lies
// from the reference toward the end on its side, frequency moving geometrically and Q linearly
// toward that end's values, or following a selector section.
template <typename Add>
void sweepBands (const Section& section, const std::string& value, const Follower& follow, double rate, Add add)
{
    double norm = 0.0;
    if (! section.normOf (value, norm))
        return;
    const double j = std::clamp (section.offsetFromReference (norm), -1.0, 1.0);
    const double a = std::abs (j);
    const std::size_t side = j < 0.0 ? 0 : 1;

    for (const auto& band : section.sections)
    {
        double hz = 0.0, q = 0.0;
        bool hzGiven = false, qGiven = false;
        if (! band.hz_by.empty())
        {
            double followedHz = 0.0, followedQ = 0.0;
            if (follow (band.hz_by, followedHz, followedQ))
            {
                hzGiven = followedHz > 0.0;
                qGiven = followedQ > 0.0;
                hz = followedHz;
                q = followedQ;
            }
        }
        const double endHz = band.hz_at[side];
        const double endQ = band.q_at[side];
        if (! hzGiven)
            hz = endHz > 0.0 && band.hz > 0.0 ? band.hz * std::pow (endHz / band.hz, a) : band.hz;
        if (! qGiven)
            q = endQ > 0.0 ? band.q + (endQ - band.q) * a : band.q;
        add (designEqBand (band.type, hz, q, band.range_db[side] * a, band.pivot, rate));
    }
}
} // namespace

RigBands designBands (const std::vector<Section>& sections, TextMap& values, int placement, double rate)
{
    const auto follow = followerOf (sections, values);

    RigBands result;
    auto& set = result.set;
    const auto add = [&] (const Biquad& band) {
        if (set.count < BandSet::maxBands)
        {
            set.bands[static_cast<std::size_t> (set.count++)] = band;
            result.coefficients.push_back (band);
        }
        else
        {
            ++result.dropped;
        }
    };

    for (const auto& section : sections)
    {
        if (! placedAt (section, placement))
            continue;

        if (section.sections.empty())
        {
            const auto& positions = section.positions;
            if (std::none_of (positions.begin(), positions.end(), [] (const Section::Position& pos) { return ! pos.sections.empty(); }))
                continue;
            const auto& value = values[section.name];
            const auto named = std::find_if (positions.begin(), positions.end(), [&] (const Section::Position& pos) { return pos.value == value; });
            if (named != positions.end())
                for (const auto& band : named->sections)
                    add (designEqBand (band.type, band.hz, band.q, band.gain_db, band.pivot, rate));
        }
        else
        {
            sweepBands (section, values[section.name], follow, rate, add);
        }
    }
    return result;
}
} // namespace wendmark::rigplayer
