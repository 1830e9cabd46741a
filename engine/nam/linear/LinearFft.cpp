// The partitioned FFT of a Linear model: the first block of taps is applied per sample from the
// input history, every further block of taps once per block of input through a frequency-domain
// delay line, its output spread over the following samples by an overlap-add ring.
#include "nam/linear/Linear.h"

#include <algorithm>

namespace nam
{
int LinearFftState::block_size_for (int receptive_field)
{
    if (receptive_field <= 2048)
        return 256;
    return receptive_field <= 8192 ? 512 : 1024;
}

LinearFftState::LinearFftState (int receptive_field, int channel_count)
    : block_size (block_size_for (receptive_field)),
      fft_size (2 * block_size),
      head_taps (std::min (block_size, receptive_field)),
      num_partitions (block_size < receptive_field ? (receptive_field + block_size - head_taps - 1) / block_size : 0),
      ring_size (4 * block_size)
{
    // Only the non-redundant half of each spectrum is formed and multiplied: the real inverse
    // transform reads no other bins, so the output is the same as over all of them.
    fft.SetFlag (Eigen::FFT<float>::HalfSpectrum);

    const auto spectrum = static_cast<size_t> (bins());
    partitions.assign (spectrum * static_cast<size_t> (num_partitions), {});
    channels.resize (static_cast<size_t> (channel_count));
    for (auto& channel : channels)
    {
        channel.block.assign (static_cast<size_t> (fft_size), 0.0f);
        channel.spectra.assign (spectrum * static_cast<size_t> (num_partitions), {});
        channel.ring.assign (static_cast<size_t> (ring_size), 0.0f);
    }
    accumulator.assign (spectrum, {});
    time_block.assign (static_cast<size_t> (fft_size), 0.0f);
}

void Linear::_configure_fft_state()
{
    fft_state = std::make_unique<LinearFftState> (receptive_field, channelsFiltered());
    auto& s = *fft_state;

    head_weight.assign (kernel.begin(), kernel.begin() + s.head_taps);
    std::reverse (head_weight.begin(), head_weight.end());

    const auto bins = static_cast<size_t> (s.bins());
    for (int i = 0; i < s.num_partitions; ++i)
    {
        const int first = s.head_taps + i * s.block_size;
        const int length = std::min (s.block_size, receptive_field - first);
        std::fill (s.time_block.begin(), s.time_block.end(), 0.0f);
        std::copy_n (kernel.begin() + first, length, s.time_block.begin());
        s.fft.fwd (s.partitions.data() + static_cast<size_t> (i) * bins, s.time_block.data(), s.fft_size);
    }

    if (s.num_partitions >= 1)
    {
        // One transform each way builds the plans of this size now, so processing never has to.
        std::fill (s.time_block.begin(), s.time_block.end(), 0.0f);
        s.fft.fwd (s.accumulator.data(), s.time_block.data(), s.fft_size);
        s.fft.inv (s.time_block.data(), s.accumulator.data(), s.fft_size);
        std::fill (s.accumulator.begin(), s.accumulator.end(), std::complex<float> {});
        std::fill (s.time_block.begin(), s.time_block.end(), 0.0f);
    }
}

void Linear::_process_fft (float** input, float** output, int num_frames)
{
    _update_buffers_ (input, num_frames);

    auto& s = *fft_state;
    const int channels = channelsFiltered();
    const auto ringMask = static_cast<std::int64_t> (s.ring_size - 1); // a power of two
    const Eigen::Map<const Eigen::VectorXf> head (head_weight.data(), s.head_taps);

    for (int j = 0; j < num_frames; ++j)
    {
        for (int c = 0; c < channels; ++c)
        {
            auto& channel = s.channels[static_cast<size_t> (c)];
            float& pending = channel.ring[static_cast<size_t> (s.position & ringMask)];
            const float tail = pending;
            pending = 0.0f;

            const float* window =
                input_buffers[static_cast<size_t> (c)].data() + input_buffer_offset + j - s.head_taps + 1;
            output[c][j] = tail + (bias + head.dot (Eigen::Map<const Eigen::VectorXf> (window, s.head_taps)));

            if (s.num_partitions > 0)
            {
                channel.block[static_cast<size_t> (channel.count++)] = input[c][j];
                if (channel.count == s.block_size)
                    _run_fft_block (c);
            }
        }
        for (int c = in_channels; c < out_channels; ++c)
            output[c][j] = 0.0f;
        ++s.position;
    }

    _advance_input_buffer_ (num_frames);
}

void Linear::_run_fft_block (int c)
{
    auto& s = *fft_state;
    auto& channel = s.channels[static_cast<size_t> (c)];
    const int bins = s.bins();
    const auto spectrumAt = [bins] (auto& list, int index) { return list.data() + static_cast<long> (index) * bins; };
    using Spectrum = Eigen::Map<Eigen::ArrayXcf>;
    using ConstSpectrum = Eigen::Map<const Eigen::ArrayXcf>;

    s.fft.fwd (spectrumAt (channel.spectra, channel.slot), channel.block.data(), s.fft_size);

    // Partition i meets the block from i blocks ago.
    Spectrum sum (s.accumulator.data(), bins);
    sum.setZero();
    for (int i = 0; i < s.num_partitions; ++i)
    {
        const int older = (channel.slot - i + s.num_partitions) % s.num_partitions;
        sum += ConstSpectrum (spectrumAt (s.partitions, i), bins) * ConstSpectrum (spectrumAt (channel.spectra, older), bins);
    }
    s.fft.inv (s.time_block.data(), s.accumulator.data(), s.fft_size);

    // The block's first sample entered head_taps samples of delay ago; the tail starts right
    // after the head. The transform's last sample is zero in exact arithmetic.
    const auto ringMask = static_cast<std::int64_t> (s.ring_size - 1);
    const std::int64_t first = s.position + s.head_taps - s.block_size + 1;
    for (int i = 0; i < s.fft_size - 1; ++i)
        channel.ring[static_cast<size_t> ((first + i) & ringMask)] += s.time_block[static_cast<size_t> (i)];

    std::fill_n (channel.block.begin(), s.block_size, 0.0f);
    channel.count = 0;
    channel.slot = (channel.slot + 1) % s.num_partitions;
}
} // namespace nam
