#include "nam/container/ContainerModel.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace nam::container
{
namespace
{
std::string rateText (double rate)
{
    std::ostringstream text;
    text << rate;
    return text.str();
}

std::vector<Submodel> checked (std::vector<Submodel> submodels, double expected_sample_rate)
{
    if (submodels.empty())
        throw std::runtime_error ("ContainerModel: no submodels provided");
    for (size_t i = 1; i < submodels.size(); ++i)
        if (! (submodels[i].max_value > submodels[i - 1].max_value))
            throw std::runtime_error ("ContainerModel: submodels must be sorted by ascending max_value");
    if (! (submodels.back().max_value >= 1.0))
        throw std::runtime_error ("ContainerModel: last submodel max_value must be >= 1.0");
    if (expected_sample_rate != -1.0)
        for (const auto& submodel : submodels)
        {
            const double rate = submodel.model->GetExpectedSampleRate();
            if (rate != expected_sample_rate && rate != -1.0)
                throw std::runtime_error ("ContainerModel: submodel sample rate mismatch (expected "
                                          + rateText (expected_sample_rate) + ", got " + rateText (rate) + ")");
        }
    // The container plays one channel in and one out; a submodel with more would be handed fewer
    // channel buffers than it writes.
    for (size_t i = 0; i < submodels.size(); ++i)
        if (submodels[i].model->NumInputChannels() != 1 || submodels[i].model->NumOutputChannels() != 1)
            throw std::runtime_error ("ContainerModel: submodel " + std::to_string (i)
                                      + " must have one input and one output channel");
    return submodels;
}
} // namespace

ContainerModel::ContainerModel (std::vector<Submodel> submodels_, double expected_sample_rate_)
    : DSP (1, 1, expected_sample_rate_),
      submodels (checked (std::move (submodels_), expected_sample_rate_)),
      active_index (submodels.size() - 1)
{
}

DSP& ContainerModel::active() { return *submodels[active_index.load()].model; }

void ContainerModel::process (float** input, float** output, int num_frames)
{
    // The count is odd while a call runs, so a size change can tell when a submodel that was
    // playing until a moment ago is free to be reset.
    process_calls.fetch_add (1);
    active().process (input, output, num_frames);
    process_calls.fetch_add (1);
}

void ContainerModel::prewarm() { active().prewarm(); }

int ContainerModel::GetPrewarmSamples() { return active().GetPrewarmSamples(); }

void ContainerModel::Reset (double sample_rate, int max_buffer_size_)
{
    const std::lock_guard<std::mutex> lock (mutex);
    reset_sample_rate = sample_rate;
    has_reset_sample_rate = true;
    DSP::SetMaxBufferSize (max_buffer_size_);
    active().Reset (sample_rate, max_buffer_size_);
}

void ContainerModel::SetPrewarmOnReset (bool prewarm)
{
    DSP::SetPrewarmOnReset (prewarm);
    for (auto& submodel : submodels)
        submodel.model->SetPrewarmOnReset (prewarm);
}

std::size_t ContainerModel::_get_index_for_slimmable_size (double size) const
{
    for (size_t i = 0; i < submodels.size(); ++i)
        if (submodels[i].max_value > size)
            return i;
    return submodels.size() - 1;
}

void ContainerModel::waitUntilOutsideProcess() const
{
    // A call that starts from now on reads the index stored by the last size change, which is not
    // the submodel about to be reset; only a call already running may still be playing it.
    const auto calls = process_calls.load();
    if (calls % 2 == 1)
        while (process_calls.load() == calls)
            std::this_thread::yield();
}

void ContainerModel::SetSlimmableSize (double size)
{
    const auto index = _get_index_for_slimmable_size (size);
    if (index == active_index.load())
        return;

    const std::lock_guard<std::mutex> lock (mutex);
    if (index == active_index.load())
        return;
    waitUntilOutsideProcess();
    submodels[index].model->Reset (has_reset_sample_rate ? reset_sample_rate : expected_sample_rate, max_buffer_size);
    active_index.store (index);
}

std::vector<double> ContainerModel::GetSlimmableSizeBreakpoints() const
{
    std::vector<double> breakpoints;
    for (size_t i = 0; i + 1 < submodels.size(); ++i)
        breakpoints.push_back (submodels[i].max_value);
    return breakpoints;
}
} // namespace nam::container
