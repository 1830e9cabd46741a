#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The arithmetic of edition A's editor size: the logical height and widths of its content, the
// size limits and aspect range of its window, the aspect rule of its resize, the scale it opens
// at and the size its full-screen button fits it to. Plain functions of numbers, so that the
// editor (AmpEditor) and its tests share one copy. Numbers are logical pixels unless they say
// otherwise; "rounded" is to the nearest whole number with halves to even, after the product was
// formed in single precision.
namespace kestruneamp::editorsize
{
// The faceplate's layout flags that decide the content height.
struct LayoutFlags
{
    bool bassLayout = true;
    bool showAmp = true;
    bool showDelay = true;
    bool showReverb = true;
    bool showCab = true;
    bool fullHeight = true;
};

// Which optional blocks of the bass chain are present.
struct BassPresence
{
    bool octave = true;
    bool filter = true;
    bool chorus = true;
    bool delay = true;
    bool reverb = true;
};

inline constexpr int demoStripHeight = 26;
// The height below the faceplate: top bar, tuner strip and footer.
inline constexpr int chromeHeight = 124;

int rounded (float value) noexcept;

// The content height H without the demo strip (712 for the bass layout).
int logicalHeight (const LayoutFlags& flags) noexcept;
// The total height T: H, and the demo strip's row while it is shown.
inline int totalHeight (int contentHeight, bool demoStripShown) noexcept
{
    return contentHeight + (demoStripShown ? demoStripHeight : 0);
}

// The minimum content width of the bass chain, given the cabinet block's minimum width; never
// below 880.
int bassMinimumWidth (const BassPresence& present, int cabinetWidth) noexcept;
// The minimum content width of any other chain.
int otherMinimumWidth (bool compressorShown, bool driveShown) noexcept;
// The widest content: 2.2 T less 4, cut to a whole number, and never below the minimum.
int maximumWidth (int total, int minimumWidth) noexcept;

// The window's size limits and aspect range for a content of the minimum and maximum widths and
// the total height: from one half to four times the logical size.
struct Limits
{
    double minAspect = 1.0;
    double maxAspect = 2.0;
    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;
};
Limits limitsFor (int minimumWidth, int maximumWidth, int total) noexcept;

// The aspect rule of a resize, after the size limits were applied: an edge drag at the left or
// right, a corner drag or a host resize keeps the height and brings the width into the aspect
// range; a drag of the top or bottom edge alone keeps the width and brings the height into it.
// The dragged edge moves, the opposite one stays.
juce::Rectangle<int> keepAspect (juce::Rectangle<int> bounds, double minAspect, double maxAspect, bool top,
                                 bool left, bool bottom, bool right) noexcept;

// The scale the window opens at for the main display's user area: the display's height less
// 60 px, within [0.5, 1]; 1 without a main display.
float openingScale (std::optional<juce::Rectangle<int>> userArea, int paddedMinimumWidth, int total) noexcept;

// The size the full-screen button fits the window to on a display's user area: the display's
// height less 60 px, and as wide as the widest layout allows within the display's width.
juce::Point<int> screenFit (juce::Rectangle<int> userArea, int paddedMinimumWidth, int paddedMaximumWidth,
                            int total) noexcept;

// The left edge of the layout strip, for the top bar's brand mark height b: 1.86 b + 20, rounded.
int stripLeft (int brandMarkHeight) noexcept;
} // namespace kestruneamp::editorsize
