// The WebP writers on a console poster (3344 by 1882 pixels, twice the face), one core, in
// milliseconds per megapixel of the picture given:
//   saveWebp/opaque, saveWebp/alpha  the whole writer (alpha scan, un-premultiplied buffer,
//       encode, file replaced through a temporary file), and in the same iterations the bare
//       encoder on a ready buffer at the same settings (libwebp's default configuration at the
//       writer's quality, method 6, alpha quality 100, BGR(A) import, memory writer: what
//       WebPEncodeBGRA does, which itself cannot take the method). over_encoder is the writer's
//       time ÷ the encoder's; the writer should add at most 10 %.
//   saveStillSizes  the poster in its three sizes (70, 70, 70).
//   scaleToSize     the poster to its quarter size by halvings; over_one_step is its time ÷ one
//       direct rescale to the same size, measured in the same iterations.
// Files go to a temporary folder that is removed afterwards. The test suite's smoke run takes a
// poster a quarter as wide and high: it only shows that each case still runs.
#include "../support/SmokeRun.h"
#include "kit/WebpEncoderInput.h"
#include "kit/WebpWriters.h"

#include <benchmark/benchmark.h>
#include <webp/encode.h>

#include <chrono>
#include <cstdint>

namespace
{
using Clock = std::chrono::steady_clock;
using kestruneamp::face::WebpEncoderInput;

const int posterWidth = kestrune::bench::smokeRun() ? 3344 / 4 : 3344;
const int posterHeight = kestrune::bench::smokeRun() ? 1882 / 4 : 1882;
const double megapixels = posterWidth * posterHeight / 1.0e6;

// A poster-like picture: soft gradients under fine grain and hard-edged panels, so the encoder
// meets both smooth areas and detail. With alpha, the edges fade out and a margin is clear, as
// around a sprite.
juce::Image poster (bool withAlpha)
{
    juce::Image picture (juce::Image::ARGB, posterWidth, posterHeight, true);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    std::uint32_t grain = 12345;
    for (int y = 0; y < posterHeight; ++y)
    {
        for (int x = 0; x < posterWidth; ++x)
        {
            grain = grain * 1664525u + 1013904223u;
            const int noise = static_cast<int> (grain >> 28) - 8;
            const bool panel = ((x / 180) + (y / 120)) % 5 == 0;
            const int red = std::clamp ((panel ? 200 : x * 160 / posterWidth) + noise, 0, 255);
            const int green = std::clamp ((panel ? 60 : y * 140 / posterHeight) + noise, 0, 255);
            const int blue = std::clamp (40 + (x + y) * 120 / (posterWidth + posterHeight) + noise, 0, 255);
            int alpha = 255;
            if (withAlpha)
            {
                const int edge = std::min ({ x, y, posterWidth - 1 - x, posterHeight - 1 - y });
                alpha = std::clamp ((edge - 40) * 4, 0, 255);
            }
            const auto premultiplied = [alpha] (int c) { return static_cast<juce::uint8> ((c * alpha + 127) / 255); };
            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y)) = juce::PixelARGB (static_cast<juce::uint8> (alpha), premultiplied (red), premultiplied (green), premultiplied (blue));
        }
    }
    return picture;
}

struct ScratchFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("webp-bench", "");
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};

// The bare encoder at the writer's settings on a ready buffer; the bytes are dropped.
std::size_t bareEncode (const WebpEncoderInput& input, float quality)
{
    WebPConfig config;
    WebPConfigInit (&config);
    config.quality = quality;
    config.method = 6;
    config.alpha_quality = 100;
    WebPPicture picture;
    WebPPictureInit (&picture);
    picture.use_argb = 0;
    picture.width = input.width;
    picture.height = input.height;
    if (input.withAlpha)
        WebPPictureImportBGRA (&picture, input.bytes.data(), input.stride());
    else
        WebPPictureImportBGR (&picture, input.bytes.data(), input.stride());
    WebPMemoryWriter writer;
    WebPMemoryWriterInit (&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    WebPEncode (&config, &picture);
    const auto size = writer.size;
    WebPPictureFree (&picture);
    WebPMemoryWriterClear (&writer);
    return size;
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

void saveWebp (benchmark::State& state, bool withAlpha)
{
    const ScratchFolder scratch;
    const auto picture = poster (withAlpha);
    const auto input = kestruneamp::face::makeWebpEncoderInput (picture);
    const auto target = scratch.folder.getChildFile ("poster.webp");
    double writerSeconds = 0.0, encoderSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        benchmark::DoNotOptimize (kestruneamp::face::saveWebp (target, picture, 70.0f));
        const double writer = secondsSince (start);
        start = Clock::now();
        benchmark::DoNotOptimize (bareEncode (input, 70.0f));
        encoderSeconds += secondsSince (start);
        writerSeconds += writer;
        state.SetIterationTime (writer);
    }
    const double iterations = static_cast<double> (state.iterations());
    state.counters["ms_per_MP"] = writerSeconds * 1e3 / iterations / megapixels;
    state.counters["encoder_ms_per_MP"] = encoderSeconds * 1e3 / iterations / megapixels;
    state.counters["over_encoder"] = writerSeconds / encoderSeconds;
    state.counters["file_kB"] = static_cast<double> (target.getSize()) / 1024.0;
}

void saveStillSizes (benchmark::State& state)
{
    const ScratchFolder scratch;
    const auto picture = poster (false);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (kestruneamp::face::saveStillSizes (scratch.folder, "poster", picture, "poster", 70.0f));
        const double still = secondsSince (start);
        seconds += still;
        state.SetIterationTime (still);
    }
    state.counters["ms_per_MP"] = seconds * 1e3 / static_cast<double> (state.iterations()) / megapixels;
}

void scaleToSize (benchmark::State& state)
{
    const auto picture = poster (false);
    double halvingSeconds = 0.0, oneStepSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        benchmark::DoNotOptimize (kestruneamp::face::scaleToSize (picture, posterWidth / 4, posterHeight / 4));
        const double halving = secondsSince (start);
        start = Clock::now();
        benchmark::DoNotOptimize (picture.rescaled (posterWidth / 4, posterHeight / 4, juce::Graphics::highResamplingQuality));
        oneStepSeconds += secondsSince (start);
        halvingSeconds += halving;
        state.SetIterationTime (halving);
    }
    state.counters["ms_per_MP"] = halvingSeconds * 1e3 / static_cast<double> (state.iterations()) / megapixels;
    state.counters["over_one_step"] = halvingSeconds / oneStepSeconds;
}
} // namespace

// An encode of the poster takes about a second: the figures come from runs with a longer
// --benchmark_min_time (10 s).
BENCHMARK_CAPTURE (saveWebp, opaque, false)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (saveWebp, alpha, true)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (saveStillSizes)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (scaleToSize)->UseManualTime()->Unit (benchmark::kMillisecond);
