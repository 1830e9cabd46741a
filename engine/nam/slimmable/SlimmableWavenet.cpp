#include "nam/slimmable/SlimmableWavenet.h"

#include "nam/ModelFile.h"
#include "nam/slimmable/ChannelSlicing.h"
#include "nam/wavenet/WaveNet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace nam::slimmable_wavenet
{
namespace
{
[[noreturn]] void refuse (const char* what) { throw std::runtime_error (std::string ("SlimmableWavenet: ") + what); }

// The output count of the base: the last array's head size. Checked first, since the base is
// built before the other checks run.
int outputChannels (const std::vector<wavenet::LayerArrayParams>& arrays, const std::vector<std::vector<int>>& allowed)
{
    if (arrays.empty())
        refuse (allowed.empty() ? "at least one layer array must have allowed_channels"
                                : "per_array_allowed_channels size must match number of layer arrays");
    return arrays.back().head_size;
}

std::vector<int> fullChannels (const std::vector<wavenet::LayerArrayParams>& arrays)
{
    std::vector<int> channels;
    for (const auto& array : arrays)
        channels.push_back (array.channels);
    return channels;
}
} // namespace

SlimmableWavenet::SlimmableWavenet (std::vector<wavenet::LayerArrayParams> layer_array_params_,
                                    std::vector<std::vector<int>> per_array_allowed_channels_, int in_channels_,
                                    float head_scale_, bool with_head_, nlohmann::json condition_dsp, std::vector<float> weights_,
                                    double expected_sample_rate_)
    : DSP (in_channels_, outputChannels (layer_array_params_, per_array_allowed_channels_), expected_sample_rate_),
      layer_array_params (std::move (layer_array_params_)),
      per_array_allowed_channels (std::move (per_array_allowed_channels_)),
      network_in_channels (in_channels_),
      head_scale (head_scale_),
      condition_dsp_json (std::move (condition_dsp)),
      weights (std::move (weights_))
{
    if (per_array_allowed_channels.size() != layer_array_params.size())
        refuse ("per_array_allowed_channels size must match number of layer arrays");
    if (std::all_of (per_array_allowed_channels.begin(), per_array_allowed_channels.end(),
                     [] (const auto& list) { return list.empty(); }))
        refuse ("at least one layer array must have allowed_channels");
    for (size_t i = 0; i < per_array_allowed_channels.size(); ++i)
    {
        const auto& list = per_array_allowed_channels[i];
        if (list.empty())
            continue;
        if (std::adjacent_find (list.begin(), list.end(), std::greater_equal<int>()) != list.end())
            refuse ("allowed_channels must be sorted ascending");
        if (list.back() != layer_array_params[i].channels)
            refuse ("last allowed_channels entry must equal the full channel count for that array");
        // A width of 0 would build layers without rows.
        if (list.front() < 1)
            refuse ("allowed_channels entries must be at least 1");
    }
    if (with_head_)
        refuse ("post-stack head is not supported");

    _rebuild_model (fullChannels (layer_array_params));
}

SlimmableWavenet::~SlimmableWavenet() = default;

// ---------------------------------------------------------------------------------------------
// Sizes

std::vector<int> SlimmableWavenet::_get_channels_for_slimmable_size (double size) const
{
    std::vector<int> channels;
    for (size_t i = 0; i < layer_array_params.size(); ++i)
    {
        const auto& list = per_array_allowed_channels[i];
        if (list.empty())
        {
            channels.push_back (layer_array_params[i].channels);
            continue;
        }
        const auto last = static_cast<double> (list.size() - 1);
        const double position = std::floor (size * static_cast<double> (list.size()));
        const double index = position >= 0.0 ? std::min (position, last) : 0.0; // NaN takes the first too
        channels.push_back (list[static_cast<size_t> (index)]);
    }
    return channels;
}

std::vector<double> SlimmableWavenet::GetSlimmableSizeBreakpoints() const
{
    std::vector<double> breakpoints;
    for (const auto& list : per_array_allowed_channels)
        for (size_t j = 1; j < list.size(); ++j)
            breakpoints.push_back (static_cast<double> (j) / static_cast<double> (list.size()));
    std::sort (breakpoints.begin(), breakpoints.end());
    breakpoints.erase (std::unique (breakpoints.begin(), breakpoints.end()), breakpoints.end());
    return breakpoints;
}

// ---------------------------------------------------------------------------------------------
// Building

std::unique_ptr<DSP> SlimmableWavenet::_create_wavenet_for_channels (const std::vector<int>& channels)
{
    SlicedWaveNet structure;
    if (channels == fullChannels (layer_array_params))
        structure = { layer_array_params, weights };
    else
        structure = slice_channels_uniform (layer_array_params, channels, weights);

    std::unique_ptr<DSP> condition;
    if (! condition_dsp_json.is_null())
        condition = get_dsp (condition_dsp_json);

    const double rate = last_sample_rate > 0.0 ? last_sample_rate : expected_sample_rate;
    auto network = std::make_unique<wavenet::WaveNet> (network_in_channels, structure.layers, head_scale, with_head,
                                                       std::nullopt, std::move (structure.weights), std::move (condition), rate);
    network->SetPrewarmOnReset (GetPrewarmOnReset());
    return network;
}

std::shared_ptr<SlimmableWavenet::StagedSlimModel> SlimmableWavenet::_record_for_channels (const std::vector<int>& channels)
{
    auto record = std::make_shared<StagedSlimModel>();
    record->model = _create_wavenet_for_channels (channels);
    record->channels = channels;
    if (last_max_buffer_size > 0)
        record->model->Reset (last_sample_rate, last_max_buffer_size);
    record->generation = ++next_generation;
    return record;
}

void SlimmableWavenet::_rebuild_model (const std::vector<int>& channels)
{
    // Construction only: nothing plays yet.
    if (model != nullptr && channels == current_channels)
        return;
    _pending_clear_release();
    known_active = last_handed = _record_for_channels (channels);
    model = known_active->model;
    current_channels = channels;
    active_generation.store (known_active->generation, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// The hand-over

std::shared_ptr<SlimmableWavenet::StagedSlimModel> SlimmableWavenet::_pending_load_acquire() const
{
    return pending.load (std::memory_order_acquire);
}

void SlimmableWavenet::_pending_store_release (std::shared_ptr<StagedSlimModel> staged)
{
    pending.store (std::move (staged), std::memory_order_release);
    pending_flag.store (true, std::memory_order_release);
}

std::shared_ptr<SlimmableWavenet::StagedSlimModel> SlimmableWavenet::_pending_exchange_take_acq_rel()
{
    return pending.exchange (nullptr, std::memory_order_acq_rel);
}

void SlimmableWavenet::_pending_clear_release() { pending.store (nullptr, std::memory_order_release); }

void SlimmableWavenet::_collect_retired()
{
    const auto active = active_generation.load (std::memory_order_acquire);
    std::erase_if (retired, [active] (const auto& record) { return record->generation < active; });
}

void SlimmableWavenet::SetSlimmableSize (double size)
{
    const std::lock_guard<std::mutex> lock (staging_mutex);
    _stage_rebuild_model (_get_channels_for_slimmable_size (size));
}

void SlimmableWavenet::_stage_rebuild_model (const std::vector<int>& channels)
{
    // Taking the staged network back stops the audio thread from switching while this decides.
    // When it is gone, the audio thread has taken it: it is active now, or about to be.
    auto staged = _pending_exchange_take_acq_rel();
    if (staged == nullptr && last_handed != known_active)
    {
        retired.push_back (std::move (known_active));
        known_active = last_handed;
    }
    _collect_retired();

    if (channels == known_active->channels)
    {
        // Back to the active widths: a staged network is cancelled (and freed here).
        last_handed = known_active;
        return;
    }
    if (staged != nullptr && staged->channels == channels)
    {
        _pending_store_release (std::move (staged));
        return;
    }

    std::shared_ptr<StagedSlimModel> built;
    try
    {
        built = _record_for_channels (channels);
    }
    catch (...)
    {
        if (staged != nullptr)
            _pending_store_release (std::move (staged));
        throw;
    }
    last_handed = built;
    _pending_store_release (std::move (built));
}

void SlimmableWavenet::process (float** input, float** output, int num_frames)
{
    if (pending_flag.load (std::memory_order_acquire) && pending_flag.exchange (false, std::memory_order_acq_rel))
        if (const auto staged = _pending_exchange_take_acq_rel())
        {
            // The configuring side still holds the previous network and this record, so nothing
            // is freed here; the widths of every network have the same length, so nothing is
            // allocated either.
            model = staged->model;
            current_channels = staged->channels;
            active_generation.store (staged->generation, std::memory_order_release);
        }
    if (model != nullptr)
        model->process (input, output, num_frames);
}

// ---------------------------------------------------------------------------------------------
// Preparation, forwarded to the active and the staged network

void SlimmableWavenet::prewarm()
{
    const std::lock_guard<std::mutex> lock (staging_mutex);
    if (model != nullptr)
        model->prewarm();
    if (const auto staged = _pending_load_acquire())
        staged->model->prewarm();
}

int SlimmableWavenet::GetPrewarmSamples() { return model != nullptr ? model->GetPrewarmSamples() : 0; }

void SlimmableWavenet::Reset (double sample_rate, int max_buffer_size_)
{
    const std::lock_guard<std::mutex> lock (staging_mutex);
    last_sample_rate = sample_rate;
    last_max_buffer_size = max_buffer_size_;
    _collect_retired();
    if (model != nullptr)
        model->Reset (sample_rate, max_buffer_size_);
    if (const auto staged = _pending_load_acquire())
        staged->model->Reset (sample_rate, max_buffer_size_);
}

void SlimmableWavenet::SetPrewarmOnReset (bool prewarm)
{
    const std::lock_guard<std::mutex> lock (staging_mutex);
    DSP::SetPrewarmOnReset (prewarm);
    if (model != nullptr)
        model->SetPrewarmOnReset (prewarm);
    if (const auto staged = _pending_load_acquire())
        staged->model->SetPrewarmOnReset (prewarm);
}
} // namespace nam::slimmable_wavenet
