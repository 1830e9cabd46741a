#pragma once

#include <vector>

namespace nam
{
// The second base of networks that can run at several sizes (a slimmable WaveNet, a container of
// submodels). A size between 0 and 1 picks a narrower or a wider form of the network; the change
// is prepared on the calling thread and taken over by the audio thread without waiting.
class SlimmableModel
{
public:
    virtual ~SlimmableModel() = default;

    // Not for the audio thread: it may build or reset a network.
    virtual void SetSlimmableSize (double size) = 0;
    // The sizes at which the network changes form, ascending, without duplicates.
    virtual std::vector<double> GetSlimmableSizeBreakpoints() const = 0;
};
} // namespace nam
