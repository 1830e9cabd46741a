#include "nam/wavenet/StructureSize.h"

#include <algorithm>

namespace nam::wavenet::detail
{
namespace
{
std::int64_t nonNegative (std::int64_t value) { return std::max<std::int64_t> (value, 0); }

std::int64_t product (std::int64_t a, std::int64_t b)
{
    a = nonNegative (a);
    b = nonNegative (b);
    if (a != 0 && b > countLimit / a)
        return countLimit;
    return a * b;
}

std::int64_t sum (std::int64_t a, std::int64_t b) { return std::min (countLimit, nonNegative (a) + nonNegative (b)); }

// A convolution's weights: kernel × out × in / groups, plus out with a bias.
std::int64_t convolution (std::int64_t in, std::int64_t out, std::int64_t kernel, int groups, bool bias)
{
    const std::int64_t weights = product (product (kernel, out), nonNegative (in) / std::max (groups, 1));
    return sum (weights, bias ? out : 0);
}

std::int64_t film (const FiLMParams& film, std::int64_t condition, std::int64_t width)
{
    if (! film.active)
        return 0;
    return convolution (condition, product (film.shift ? 2 : 1, width), 1, film.groups, true);
}
} // namespace

std::int64_t weight_count (const LayerArrayParams& p)
{
    const std::int64_t c = p.channels, b = p.bottleneck, kc = p.condition_size;
    const std::int64_t headOut = p.head1x1.out_channels;

    std::int64_t total = convolution (p.input_size, c, 1, 1, false);
    for (size_t i = 0; i < p.dilations.size(); ++i)
    {
        const std::int64_t doubled = product (p.gating_modes[i] == GatingMode::NONE ? 1 : 2, b);
        total = sum (total, convolution (c, doubled, p.kernel_sizes[i], p.groups_input, true));
        total = sum (total, convolution (kc, doubled, 1, p.groups_input_mixin, false));
        if (p.layer1x1.active)
            total = sum (total, convolution (b, c, 1, p.layer1x1.groups, true));
        if (p.head1x1.active)
            total = sum (total, convolution (b, headOut, 1, p.head1x1.groups, true));
        total = sum (total, film (p.conv_pre_film, kc, c));
        total = sum (total, film (p.conv_post_film, kc, doubled));
        total = sum (total, film (p.input_mixin_pre_film, kc, kc));
        total = sum (total, film (p.input_mixin_post_film, kc, doubled));
        total = sum (total, film (p.activation_pre_film, kc, doubled));
        total = sum (total, film (p.activation_post_film, kc, b));
        if (p.layer1x1.active)
            total = sum (total, film (p.layer1x1_post_film, kc, c));
        if (p.head1x1.active)
            total = sum (total, film (p.head1x1_post_film, kc, headOut));
    }

    const std::int64_t headInput = p.head1x1.active ? headOut : b;
    return sum (total, convolution (headInput, p.head_size, p.head_kernel_size, 1, p.head_bias));
}

std::int64_t weight_count (const HeadParams& p)
{
    std::int64_t total = 0;
    std::int64_t in = p.in_channels;
    for (size_t i = 0; i < p.kernel_sizes.size(); ++i)
    {
        const std::int64_t out = i + 1 == p.kernel_sizes.size() ? p.out_channels : p.channels;
        total = sum (total, convolution (in, out, p.kernel_sizes[i], 1, true));
        in = out;
    }
    return total;
}

int largest_channel_count (const LayerArrayParams& p)
{
    return std::max ({ p.input_size, p.condition_size, p.channels, p.bottleneck, p.head_size,
                       p.head1x1.active ? p.head1x1.out_channels : 0 });
}

int largest_channel_count (const HeadParams& p) { return std::max ({ p.in_channels, p.channels, p.out_channels }); }

std::int64_t history_values (const LayerArrayParams& p)
{
    std::int64_t total = 0;
    for (size_t i = 0; i < p.dilations.size(); ++i)
        total = sum (total, product (p.channels, product (p.dilations[i], std::int64_t (p.kernel_sizes[i]) - 1)));
    const std::int64_t headInput = p.head1x1.active ? p.head1x1.out_channels : p.bottleneck;
    return sum (total, product (headInput, std::int64_t (p.head_kernel_size) - 1));
}

std::int64_t history_values (const HeadParams& p)
{
    std::int64_t total = 0;
    std::int64_t in = p.in_channels;
    for (const int kernel : p.kernel_sizes)
    {
        total = sum (total, product (in, std::int64_t (kernel) - 1));
        in = p.channels;
    }
    return total;
}
} // namespace nam::wavenet::detail
