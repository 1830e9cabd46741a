#include "capture/Alignment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// How a unit's captures line up: what its description declares, and the lag offset that survives
// a change of alignment while the same rig stays selected.
namespace wendmark::rigplayer
{
namespace
{
constexpr std::int64_t offsetLimit = 2048;

bool validMatch (const CleanMatchSpec& spec)
{
    return spec.lag_samples >= 0 && spec.lag_samples <= 48000 && (spec.polarity == 1 || spec.polarity == -1)
           && spec.allpass_hz.size() <= 2
           && std::all_of (spec.allpass_hz.begin(), spec.allpass_hz.end(), [] (double hz) { return std::isfinite (hz) && hz >= 1.0; });
}

int offsetOrZero (std::int64_t offset)
{
    return offset >= -offsetLimit && offset <= offsetLimit ? static_cast<int> (offset) : 0;
}
} // namespace

Alignment alignmentOf (const CaptureSet& captures)
{
    Alignment a;
    std::vector<const CaptureFile*> named;
    for (const auto& file : captures.files)
        if (! file.file.empty())
            named.push_back (&file);
    if (! named.empty())
        a.reference = named.front()->file;

    for (const auto* file : named)
    {
        if (file->input_lag_samples)
            a.inputLags[file->file] = *file->input_lag_samples;
        if (file->polarity && *file->polarity == -1)
            a.inverted[file->file] = true;
        if (file->clean_match && validMatch (*file->clean_match))
        {
            const auto& spec = *file->clean_match;
            CleanMatch match;
            match.lag = spec.lag_samples;
            match.invert = spec.polarity == -1;
            for (std::size_t k = 0; k < spec.allpass_hz.size(); ++k)
                match.allpassHz[k] = spec.allpass_hz[k];
            a.cleanMatches[file->file] = match;
        }
    }

    const bool allLags = std::all_of (named.begin(), named.end(), [] (const CaptureFile* f) { return f->lag_samples.has_value(); });
    const bool allInputLags = std::all_of (named.begin(), named.end(), [] (const CaptureFile* f) { return f->input_lag_samples.has_value(); });
    if (allLags)
    {
        for (const auto* file : named)
            a.lags[file->file] = *file->lag_samples;
    }
    else if (allInputLags && ! a.reference.empty())
    {
        a.lagsFromInput = true;
        const std::int64_t referenceLag = a.inputLags.at (a.reference);
        for (const auto& [name, lag] : a.inputLags)
        {
            const std::int64_t difference = lag - referenceLag;
            if (difference < INT32_MIN || difference > INT32_MAX)
            {
                a.lags.clear();
                break;
            }
            a.lags[name] = static_cast<int> (difference);
        }
    }

    if (a.lags.empty() && a.inputLags.empty() && a.inverted.empty() && a.cleanMatches.empty())
        return {};
    a.hasData = true;
    return a;
}

void AlignmentCarry::carry (const Alignment& next, const std::string& unitKey, bool fromSelection)
{
    const auto remember = [&] {
        key = unitKey;
        reference = next.reference;
        lags = next.lags;
    };

    if (fromSelection && unitKey != key)
    {
        lagOffset = 0;
        remember();
        return;
    }

    const auto found = next.lags.find (reference);
    const bool hasR = found != next.lags.end();
    const std::int64_t r = hasR ? found->second : 0;

    if (fromSelection)
    {
        if (! (next.reference == reference && next.lags == lags))
        {
            const auto carriedRef = lags.find (reference);
            bool consistent = hasR && next.lags.size() == lags.size() && carriedRef != lags.end();
            for (auto it = lags.begin(); consistent && it != lags.end(); ++it)
            {
                const auto other = next.lags.find (it->first);
                consistent = other != next.lags.end()
                             && static_cast<std::int64_t> (other->second) - r
                                    == static_cast<std::int64_t> (it->second) - carriedRef->second;
            }
            lagOffset = consistent ? offsetOrZero (static_cast<std::int64_t> (lagOffset) - r) : 0;
        }
    }
    else if (next.reference != reference)
    {
        lagOffset = hasR ? offsetOrZero (static_cast<std::int64_t> (lagOffset) - r) : 0;
    }
    remember();
}
} // namespace wendmark::rigplayer
