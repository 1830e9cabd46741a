#pragma once

// Times a console picture painted into the consoles' opening window of 1024 × 576 (the face at
// 1024/1672 of its design size, software renderer) against a flat fill of the window, after a first
// paint that warms the picture's cache. `beforePaint` runs before every timed paint (a picture
// whose cache should be rebuilt changes its stamp there). Reports what paintAgainstFill reports and
// "frame_share", the paint's share of a 30 Hz frame.

#include "FrameShare.h"
#include "PaintAgainstFill.h"

namespace kestrune::bench
{
template <typename Picture, typename BeforePaint>
void paintOpeningWindow (benchmark::State& state, Picture& picture, BeforePaint&& beforePaint)
{
    juce::Image window (juce::Image::ARGB, 1024, 576, true, juce::SoftwareImageType());
    const auto scale = 1024.0f / static_cast<float> (Picture::designWidth);
    const auto paint = [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (scale));
        picture.paint (g);
    };
    {
        juce::Graphics g (window);
        paint (g);
    }
    const auto ms = paintAgainstFill (state, window, [&] (juce::Graphics& g) {
        beforePaint();
        paint (g);
    });
    state.counters["frame_share"] = ms / frameMs;
}
} // namespace kestrune::bench
