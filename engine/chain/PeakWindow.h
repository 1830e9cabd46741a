#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The largest of the last `length` values taken, in constant time per value and without a branch
// on the values: the values run in segments of the window's length, and a window ending in one
// segment spans the rest of the segment before it (whose suffix maxima are kept) and the start of
// its own (whose running maximum is kept). The limiter's look-ahead peak. Values are magnitudes
// (never negative): zeros stand for the values not taken since the reset. setLength sizes
// (preparation only); reset and push never allocate.
class PeakWindow
{
public:
    void setLength (int length)
    {
        windowLength = std::max (length, 1);
        segmentValues.assign (static_cast<std::size_t> (windowLength), 0.0f);
        suffixMaxima.assign (static_cast<std::size_t> (windowLength), 0.0f);
        reset();
    }

    void reset() noexcept
    {
        std::fill (suffixMaxima.begin(), suffixMaxima.end(), 0.0f);
        segmentOffset = 0;
        segmentMaximum = 0.0f;
    }

    int length() const noexcept { return windowLength; }

    // Takes the next value and returns the largest of the window that ends with it.
    float push (float x) noexcept
    {
        const auto o = static_cast<std::size_t> (segmentOffset);
        segmentValues[o] = x;
        segmentMaximum = std::max (segmentMaximum, x);
        if (segmentOffset + 1 < windowLength)
        {
            ++segmentOffset;
            // Offsets o + 1 … of the segment before and 0 … o of this one.
            return std::max (suffixMaxima[o + 1], segmentMaximum);
        }

        // The window is this whole segment; it becomes the one before.
        const float head = segmentMaximum;
        float suffix = 0.0f;
        for (auto j = static_cast<std::size_t> (windowLength); j-- > 0;)
        {
            suffix = std::max (suffix, segmentValues[j]);
            suffixMaxima[j] = suffix;
        }
        segmentOffset = 0;
        segmentMaximum = 0.0f;
        return head;
    }

private:
    std::vector<float> segmentValues;
    std::vector<float> suffixMaxima;
    std::int32_t segmentOffset = 0;
    float segmentMaximum = 0.0f;
    std::int32_t windowLength = 1;
};
} // namespace kestruneamp
