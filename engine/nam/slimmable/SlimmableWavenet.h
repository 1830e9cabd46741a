#pragma once

#include "nam/Dsp.h"
#include "nam/ModelConfig.h"
#include "nam/SlimmableModel.h"
#include "nam/wavenet/Params.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace nam::slimmable_wavenet
{
// A WaveNet that can play narrower: one full WaveNet's structure and weights plus, per layer
// array, the channel counts it may be cut down to. A size picks one count per array; the network
// of that width is built, cut from the full weights, on the calling thread and handed to the
// audio thread, which takes it over at the start of its next block.
//
// Hand-over: the audio thread owns the active network. A staged network travels through pending,
// a shared pointer accessed only atomically. The configuring side keeps its own reference to
// every network the audio thread has or may have taken, so that the audio thread never releases
// the last reference: a network is freed on a configuring thread (at its next size change, reset
// or at destruction) once the audio thread has published a later one as active.
class SlimmableWavenet : public DSP, public SlimmableModel
{
public:
    struct StagedSlimModel
    {
        std::shared_ptr<DSP> model;
        std::vector<int> channels; // per layer array
        std::uint64_t generation = 0;
    };

    // Throws std::runtime_error, in this order: "... per_array_allowed_channels size must match
    // number of layer arrays", "... at least one layer array must have allowed_channels", per
    // list "... allowed_channels must be sorted ascending", "... last allowed_channels entry must
    // equal the full channel count for that array" and "... allowed_channels entries must be at
    // least 1", then "... post-stack head is not supported". The full network's build errors pass
    // through.
    SlimmableWavenet (std::vector<wavenet::LayerArrayParams> layer_array_params,
                      std::vector<std::vector<int>> per_array_allowed_channels, int in_channels, float head_scale,
                      bool with_head, nlohmann::json condition_dsp, std::vector<float> weights, double expected_sample_rate);
    ~SlimmableWavenet() override;

    // audio thread: takes over a staged network, then runs the active one. Allocates and frees
    // nothing.
    void process (float** input, float** output, int num_frames) override;
    void prewarm() override;
    // The active network's count.
    int GetPrewarmSamples() override;
    // Resets the active and the staged network; not while process runs.
    void Reset (double sample_rate, int max_buffer_size) override;
    void SetPrewarmOnReset (bool prewarm) override;

    // A configuring thread while audio runs. A size that maps to the active widths cancels a
    // staged network; a throw leaves the active and the staged network as they were.
    void SetSlimmableSize (double size) override;
    std::vector<double> GetSlimmableSizeBreakpoints() const override;

    // Per array: the full count for an empty list, else entry floor(size × entries), capped at the
    // last one; a size below 0 (or not a number) takes the first.
    std::vector<int> _get_channels_for_slimmable_size (double size) const;
    // audio thread: the widths of the active network.
    const std::vector<int>& GetActiveChannels() const { return current_channels; }

private:
    std::unique_ptr<DSP> _create_wavenet_for_channels (const std::vector<int>& channels);
    std::shared_ptr<StagedSlimModel> _record_for_channels (const std::vector<int>& channels);
    void _rebuild_model (const std::vector<int>& channels);
    void _stage_rebuild_model (const std::vector<int>& channels);
    void _collect_retired();

    std::shared_ptr<StagedSlimModel> _pending_load_acquire() const;
    void _pending_store_release (std::shared_ptr<StagedSlimModel> staged);
    std::shared_ptr<StagedSlimModel> _pending_exchange_take_acq_rel();
    void _pending_clear_release();

    const std::vector<wavenet::LayerArrayParams> layer_array_params;
    const std::vector<std::vector<int>> per_array_allowed_channels;
    const int network_in_channels;
    const float head_scale;
    const bool with_head = false;
    const nlohmann::json condition_dsp_json;
    const std::vector<float> weights;

    std::shared_ptr<DSP> model;                            // audio thread (after construction)
    std::atomic<std::shared_ptr<StagedSlimModel>> pending; // any thread (atomic)
    std::atomic<bool> pending_flag { false };              // any thread (atomic): pending may hold a network
    std::vector<int> current_channels;                     // audio thread (after construction)
    std::atomic<std::uint64_t> active_generation { 0 };    // any thread (atomic), written by the audio thread
    int last_max_buffer_size = 0;                          // configuring side
    double last_sample_rate = 0.0;                         // configuring side

    // The configuring side, under staging_mutex (never taken by the audio thread).
    std::mutex staging_mutex;
    std::shared_ptr<StagedSlimModel> known_active;         // the network the audio thread plays or has taken
    std::shared_ptr<StagedSlimModel> last_handed;          // the network last stored into pending, or known_active
    std::vector<std::shared_ptr<StagedSlimModel>> retired; // were active; freed once a later one is
    std::uint64_t next_generation = 0;
};

// The "config" of a WaveNet model file that asks for slimming.
class SlimmableWavenetConfig : public ModelConfig
{
public:
    explicit SlimmableWavenetConfig (nlohmann::json config);

    // Parses the config as a WaveNet (every WaveNet check applies), reads each layer array's
    // "slimmable" object and builds the network. Throws std::runtime_error "SlimmableWavenet:
    // unsupported slimmable method '<method>'" for any method but "slice_channels_uniform".
    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;

    nlohmann::json config;
};
} // namespace nam::slimmable_wavenet
