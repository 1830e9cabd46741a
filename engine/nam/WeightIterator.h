#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace nam
{
// Reads a model's flat weight list front to back, one layer's share after the other in
// construction order. A model file is outside input: a list shorter than the layout needs is
// refused here instead of being read past its end.
class WeightIterator
{
public:
    explicit WeightIterator (const std::vector<float>& weights) noexcept
        : position (weights.data()), end (weights.data() + weights.size())
    {
    }

    WeightIterator (const float* begin, const float* end_) noexcept : position (begin), end (end_) {}

    // Throws std::runtime_error when the list is used up.
    float next()
    {
        if (position == end)
            throw std::runtime_error ("Model weights end before the layout is filled");
        return *position++;
    }

    bool atEnd() const noexcept { return position == end; }

private:
    const float* position;
    const float* end;
};
} // namespace nam
