#include "EditorSize.h"

#include "chain/Rounding.h"

#include <algorithm>

namespace kestruneamp::editorsize
{
int rounded (float value) noexcept { return roundHalfEven (value); }

int logicalHeight (const LayoutFlags& flags) noexcept
{
    if (flags.bassLayout)
        return 712;
    if (! flags.showAmp && ! flags.showDelay && ! flags.showReverb && ! flags.showCab)
        return 128;
    if (flags.fullHeight)
        return 540;
    const bool lowerRow = flags.showDelay || flags.showReverb || flags.showCab;
    return (flags.showAmp ? 328 : 128) + (lowerRow ? 200 : 0) + (flags.showAmp && lowerRow ? 12 : 0);
}

int bassMinimumWidth (const BassPresence& present, int cabinetWidth) noexcept
{
    const int top = (present.octave ? 672 : 414) + (present.filter ? 258 : 0);
    const int bottom = cabinetWidth + (present.chorus ? 364 : 94) + (present.delay ? 270 : 0) + (present.reverb ? 270 : 0);
    return std::max ({ top, bottom, 784 }) + 96;
}

int otherMinimumWidth (bool compressorShown, bool driveShown) noexcept
{
    return (compressorShown ? 1214 : 880) + (driveShown ? 264 : 0);
}

int maximumWidth (int total, int minimumWidth) noexcept
{
    return std::max (static_cast<int> (2.2 * static_cast<double> (total)) - 4, minimumWidth);
}

Limits limitsFor (int minimumWidth, int maximumWidth, int total) noexcept
{
    const int p = minimumWidth + 4;
    const int q = maximumWidth + 4;
    Limits limits;
    limits.minAspect = static_cast<double> (p) / static_cast<double> (total);
    limits.maxAspect = std::max (static_cast<double> (q) / static_cast<double> (total), limits.minAspect);
    limits.minWidth = std::max (rounded (0.5f * static_cast<float> (p)), 0);
    limits.maxWidth = std::max (rounded (4.0f * static_cast<float> (q)), limits.minWidth);
    limits.minHeight = std::max (rounded (0.5f * static_cast<float> (total)), 0);
    limits.maxHeight = std::max (rounded (4.0f * static_cast<float> (total)), limits.minHeight);
    return limits;
}

juce::Rectangle<int> keepAspect (juce::Rectangle<int> bounds, double minAspect, double maxAspect, bool top, bool left,
                                 bool bottom, bool right) noexcept
{
    int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const int h1 = std::max (h, 1);

    if (left || right || ! (top || bottom))
    {
        const int lo = rounded (static_cast<float> (minAspect * h1));
        const int hi = std::max (lo, rounded (static_cast<float> (maxAspect * h1)));
        const int width = w < lo ? lo : std::min (w, hi);
        if (left)
            x += w - width;
        w = width;
    }
    else
    {
        const int loH = rounded (static_cast<float> (w / maxAspect));
        const int hiH = rounded (static_cast<float> (w / minAspect));
        const int height = h1 < loH ? loH : std::min (h1, hiH);
        if (top)
            y += h - height;
        h = height;
    }
    return { x, y, std::max (w, 0), std::max (h, 0) };
}

float openingScale (std::optional<juce::Rectangle<int>> userArea, int paddedMinimumWidth, int total) noexcept
{
    if (! userArea.has_value())
        return 1.0f;
    const float byHeight = static_cast<float> (userArea->getHeight() - 60) / static_cast<float> (total);
    const float byWidth = static_cast<float> (userArea->getWidth()) / static_cast<float> (paddedMinimumWidth);
    return std::clamp (std::min (byHeight, byWidth), 0.5f, 1.0f);
}

juce::Point<int> screenFit (juce::Rectangle<int> userArea, int paddedMinimumWidth, int paddedMaximumWidth,
                            int total) noexcept
{
    const int uw = userArea.getWidth();
    const float byHeight = static_cast<float> (userArea.getHeight() - 60) / static_cast<float> (total);
    const float byWidth = static_cast<float> (uw) / static_cast<float> (paddedMinimumWidth);
    const float s = std::clamp (std::min (byHeight, byWidth), 0.5f, 4.0f);
    const int height = rounded (static_cast<float> (total) * s);
    const int w0 = rounded (static_cast<float> (paddedMinimumWidth) * s);
    const int wq = rounded (s * static_cast<float> (paddedMaximumWidth));
    return { uw < w0 ? w0 : std::min (wq, uw), height };
}

int stripLeft (int brandMarkHeight) noexcept
{
    const auto b = static_cast<float> (brandMarkHeight);
    return rounded (b * 0.86f + (6.0f + b) + 14.0f);
}
} // namespace kestruneamp::editorsize
