#pragma once

#include "nam/Dsp.h"
#include "nam/SlimmableModel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace nam::container
{
// One model of a container and the band of sizes it covers: sizes below max_value (and from the
// previous submodel's max_value on).
struct Submodel
{
    double max_value = 0.0;
    std::unique_ptr<DSP> model;
};

// The "SlimmableContainer" architecture: several complete models, of which the one chosen by the
// slimmable size plays. After construction the last one (whose band reaches 1.0) plays. Only the
// playing submodel is sized and reset; another one is prepared when a size selects it.
class ContainerModel : public DSP, public SlimmableModel
{
public:
    // Throws std::runtime_error for no submodels, max_values that do not ascend strictly, a last
    // max_value below 1.0, and (unless expected_sample_rate is -1.0) a submodel trained at another
    // known rate.
    ContainerModel (std::vector<Submodel> submodels, double expected_sample_rate);

    // audio thread: the playing submodel's process.
    void process (float** input, float** output, int num_frames) override;
    void prewarm() override;
    int GetPrewarmSamples() override;
    // Sizes and resets the playing submodel only. Not while process runs.
    void Reset (double sample_rate, int max_buffer_size) override;
    // Reaches every submodel.
    void SetPrewarmOnReset (bool prewarm) override;

    // Any thread but the audio thread. Resets the newly chosen submodel with the last reset's rate
    // and block size, then hands it to the audio thread; a submodel the audio thread may still be
    // running (one it played until a moment ago) is reset only once that call has returned.
    void SetSlimmableSize (double size) override;
    // Every max_value but the last.
    std::vector<double> GetSlimmableSizeBreakpoints() const override;

    // The first submodel whose max_value is above size; the last one when there is none.
    std::size_t _get_index_for_slimmable_size (double size) const;
    DSP& GetSubmodel (std::size_t index) { return *submodels[index].model; }

private:
    DSP& active();
    void waitUntilOutsideProcess() const;

    std::vector<Submodel> submodels;
    std::atomic<std::size_t> active_index;          // any thread (atomic)
    std::atomic<std::uint64_t> process_calls { 0 }; // audio thread writes, odd while inside process
    std::mutex mutex;                               // serialises Reset and size changes; never the audio thread
};
} // namespace nam::container
