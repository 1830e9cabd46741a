#pragma once

#include "nam/Buffer.h"

#include <unsupported/Eigen/FFT>

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace nam
{
enum class LinearImplementation : int
{
    Auto = 0,           // direct up to 256 taps, the partitioned FFT from 257
    Direct = 1,         // every output sample a dot product over the whole kernel
    PartitionedFft = 2, // the first block of taps direct, the rest block by block through FFTs
};

// One channel's share of the partitioned FFT: the input block being filled, the spectra of the
// last blocks (the frequency-domain delay line) and the ring of tail output still to come.
struct LinearFftChannel
{
    std::vector<float> block;                 // fft_size floats; only the first block_size are filled
    std::vector<std::complex<float>> spectra; // num_partitions spectra, one after the other
    std::vector<float> ring;                  // ring_size floats, indexed by sample position mod ring_size
    int count = 0;                            // samples in block
    int slot = 0;                             // the spectrum the next block goes to
};

// The partitioned FFT of a Linear model's tail taps. Spectra hold the non-redundant half of the
// bins (fft_size / 2 + 1): the real inverse transform reads no others.
struct LinearFftState
{
    // The block size for a kernel: 256 up to 2048 taps, 512 up to 8192, 1024 above.
    static int block_size_for (int receptive_field);

    LinearFftState (int receptive_field, int channel_count);

    int bins() const { return fft_size / 2 + 1; }

    Eigen::FFT<float> fft;
    int block_size;
    int fft_size;
    int head_taps;      // taps applied directly, per sample
    int num_partitions; // block_size-tap partitions after the head
    int ring_size;
    std::int64_t position = 0; // samples processed since the state was configured
    std::vector<std::complex<float>> partitions;
    std::vector<LinearFftChannel> channels;
    std::vector<std::complex<float>> accumulator;
    std::vector<float> time_block;
};

// The "Linear" architecture: a finite impulse response of receptive_field taps plus an optional
// bias, applied with the same kernel to every channel below the smaller channel count (further
// output channels are silent). Both implementations give the same output up to float rounding
// and add no latency.
class Linear : public Buffer
{
public:
    // Throws std::runtime_error "Params vector does not match expected size based on architecture
    // parameters" unless the weights are exactly receptive_field taps (plus the bias), and for a
    // receptive field below 1 or channel counts beyond the network limits; checked before any
    // history is allocated.
    Linear (int in_channels, int out_channels, int receptive_field, bool bias, const std::vector<float>& weights,
            double expected_sample_rate, LinearImplementation implementation);

    // audio thread: allocates nothing for blocks up to the size last set.
    void process (float** input, float** output, int num_frames) override;
    // Also chooses the implementation again; the partitioned FFT starts from a fresh, silent tail.
    void SetMaxBufferSize (int max_buffer_size) override;

    LinearImplementation GetActiveImplementation() const { return active_implementation; }
    const LinearFftState* GetFftState() const { return fft_state.get(); }

private:
    void _configure_implementation();
    void _configure_fft_state();
    void _process_direct (float** input, float** output, int num_frames);
    void _process_fft (float** input, float** output, int num_frames);
    void _run_fft_block (int channel);
    int channelsFiltered() const;

    std::vector<float> weight;      // the kernel reversed: weight[k] = tap receptive_field − 1 − k
    std::vector<float> head_weight; // the first head_taps taps reversed
    float bias = 0.0f;
    std::vector<float> kernel; // the taps in file order: tap m multiplies the sample m frames back
    LinearImplementation implementation;
    LinearImplementation active_implementation = LinearImplementation::Direct;
    std::unique_ptr<LinearFftState> fft_state;
};
} // namespace nam
