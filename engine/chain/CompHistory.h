#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kestruneamp
{
// The compressor's gain-reduction history for the editor's graph: 1,024 columns of 5 ms with
// the dry, output and compressed levels and the lowest gain reduction of each. The compressor
// writes it on the audio thread while the graph is open; the graph reads the columns and the
// write count without locks (every published value is an atomic).
class CompHistory
{
public:
    static constexpr int numColumns = 1024;
    static constexpr int quietColumnsBeforeStop = 40;

    struct Column
    {
        float dry, output, gainReduction, wet;
        std::int32_t continuing;
    };

    // Preparation: column length 5 ms, the 10 ms level coefficient, cleared gatherers; quiet
    // from the start, so a history that has only heard silence stays empty.
    void prepare (double sampleRate) noexcept;

    // Audio thread: gathers a block (per-sample dry, output and wet signals and the combined
    // gain reduction in dB). rmsLevels: levels are the root of the smoothed mean square, else
    // magnitudes. continuing: the previous block was gathered too.
    void gather (const float* dry, const float* output, const float* wet, const float* gainReductionDb, int n,
                 bool rmsLevels, bool continuing) noexcept;

    // Any thread.
    std::int32_t writeCount() const noexcept { return written.load (std::memory_order_acquire); }
    Column column (int index) const noexcept;

    // Set by the editor's graph while it is shown; the render chain hands the history to the
    // compressor only then.
    std::atomic<bool> open { false }; // any thread (atomic)

    int samplesPerColumn() const noexcept { return perColumn; }

private:
    struct StoredColumn
    {
        std::atomic<float> dry { 0.0f }, output { 0.0f }, gainReduction { 0.0f }, wet { 0.0f };
        std::atomic<std::int32_t> continuing { 0 };
    };
    std::array<StoredColumn, numColumns> columns;
    std::atomic<std::int32_t> written { 0 }; // written by the audio thread

    // Audio thread only.
    float dryPeak = 0.0f, outputPeak = 0.0f, lowestGainReduction = 0.0f, wetPeak = 0.0f;
    float dryMeanSquare = 0.0f, outputMeanSquare = 0.0f, wetMeanSquare = 0.0f;
    float coefficient = 0.0f;
    std::int32_t gathered = 0;
    std::int32_t perColumn = 240;
    std::int32_t quietColumns = quietColumnsBeforeStop + 1;
    std::uint8_t continuingFlag = 0;
};
} // namespace kestruneamp
