#include "nam/slimmable/ChannelSlicing.h"

#include "nam/WeightIterator.h"

#include <algorithm>
#include <stdexcept>

namespace nam::slimmable_wavenet
{
namespace
{
using wavenet::FiLMParams;
using wavenet::GatingMode;
using wavenet::LayerArrayParams;

// Copies the kept entries of each weight block from the full list to the new one.
class Cutter
{
public:
    Cutter (const std::vector<float>& weights, std::vector<float>& out_) : in (weights), out (out_) {}

    // A block of rows × columns entries of taps values each, stored row after row, then rows bias
    // values when it has a bias: keeps the entries of the top keptRows rows and the leftmost
    // keptColumns columns, and the first keptRows bias values.
    void cut (long rows, long columns, long taps, long keptRows, long keptColumns, bool bias)
    {
        for (long r = 0; r < rows; ++r)
            for (long c = 0; c < columns; ++c)
                for (long t = 0; t < taps; ++t)
                {
                    const float value = in.next();
                    if (r < keptRows && c < keptColumns)
                        out.push_back (value);
                }
        if (bias)
            for (long r = 0; r < rows; ++r)
            {
                const float value = in.next();
                if (r < keptRows)
                    out.push_back (value);
            }
    }

    void copy (long count)
    {
        for (long i = 0; i < count; ++i)
            out.push_back (in.next());
    }

    // A modulation stage from the condition (conditionSize columns, grouped) for a signal of
    // width rows, narrowed to keptWidth.
    void film (const FiLMParams& film, long conditionSize, long width, long keptWidth)
    {
        if (! film.active)
            return;
        const long s = film.shift ? 2 : 1;
        if (keptWidth == width)
            copy (s * width * conditionSize / std::max (film.groups, 1) + s * width);
        else if (film.groups != 1)
            // A grouped stage stores each group's rows and columns apart: its rows cannot be cut
            // from the top.
            throw std::runtime_error ("SlimmableWavenet: FiLM groups > 1 not supported");
        else
            cut (s * width, conditionSize, 1, s * keptWidth, conditionSize, true);
    }

private:
    WeightIterator in;
    std::vector<float>& out;
};

void refuseWhatCannotBeCut (const LayerArrayParams& p)
{
    const auto refuse = [] (const char* what) { throw std::runtime_error (std::string ("SlimmableWavenet: ") + what); };
    if (p.head_kernel_size != 1)
        refuse ("head rechannel kernel_size must be 1 (slimming with head kernel_size > 1 is not implemented)");
    if (p.groups_input != 1)
        refuse ("groups_input > 1 not supported");
    if (p.groups_input_mixin != 1)
        refuse ("groups_input_mixin > 1 not supported");
    if (p.layer1x1.active && p.layer1x1.groups != 1)
        refuse ("layer1x1 groups > 1 not supported");
    if (p.head1x1.active && p.head1x1.groups != 1)
        refuse ("head1x1 groups > 1 not supported");
}
} // namespace

SlicedWaveNet slice_channels_uniform (const std::vector<LayerArrayParams>& full, const std::vector<int>& channels,
                                      const std::vector<float>& weights)
{
    SlicedWaveNet sliced;
    Cutter cutter (weights, sliced.weights);

    for (size_t m = 0; m < full.size(); ++m)
    {
        const auto& p = full[m];
        refuseWhatCannotBeCut (p);

        const long C = p.channels, B = p.bottleneck, Kc = p.condition_size;
        const long c = channels[m];
        const long b = p.layer1x1.active ? std::max (1L, c * B / C) : c;
        const long input = m == 0 ? full[0].input_size : channels[m - 1];
        const long head = m + 1 < full.size() ? channels[m + 1] : p.head_size;
        const long headOut = p.head1x1.out_channels;

        cutter.cut (C, p.input_size, 1, c, input, false); // the rechannel
        for (size_t i = 0; i < p.dilations.size(); ++i)
        {
            const long G = p.gating_modes[i] == GatingMode::NONE ? 1 : 2;
            cutter.cut (G * B, C, p.kernel_sizes[i], G * b, c, true); // the dilated convolution
            cutter.cut (G * B, Kc, 1, G * b, Kc, false);              // the condition mix
            if (p.layer1x1.active)
                cutter.cut (C, B, 1, c, b, true);
            if (p.head1x1.active)
                cutter.cut (headOut, B, 1, headOut, b, true);
            cutter.film (p.conv_pre_film, Kc, C, c);
            cutter.film (p.conv_post_film, Kc, G * B, G * b);
            cutter.film (p.input_mixin_pre_film, Kc, Kc, Kc);
            cutter.film (p.input_mixin_post_film, Kc, G * B, G * b);
            cutter.film (p.activation_pre_film, Kc, G * B, G * b);
            cutter.film (p.activation_post_film, Kc, B, b);
            if (p.layer1x1.active)
                cutter.film (p.layer1x1_post_film, Kc, C, c);
            if (p.head1x1.active)
                cutter.film (p.head1x1_post_film, Kc, headOut, headOut);
        }
        const long headInput = p.head1x1.active ? headOut : B;
        const long newHeadInput = p.head1x1.active ? headOut : b;
        cutter.cut (p.head_size, headInput, 1, head, newHeadInput, p.head_bias); // the head rechannel

        LayerArrayParams narrowed = p;
        narrowed.input_size = static_cast<int> (input);
        narrowed.head_size = static_cast<int> (head);
        narrowed.channels = static_cast<int> (c);
        narrowed.bottleneck = static_cast<int> (b);
        sliced.layers.push_back (std::move (narrowed));
    }
    cutter.copy (1); // the head scale
    return sliced;
}
} // namespace nam::slimmable_wavenet
