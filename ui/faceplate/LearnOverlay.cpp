#include "LearnOverlay.h"

#include "kit/EvenRounding.h"
#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"

#include <algorithm>

namespace kestruneamp
{
namespace
{
constexpr juce::uint32 card = 0xff111119, accent = 0xff9778ff, lightAccent = 0xffb9a6ff, dimmerText = 0xff6f6b86;

juce::Colour withAlphaByte (juce::uint32 argb, int alpha) { return juce::Colour (argb).withAlpha (static_cast<juce::uint8> (alpha)); }
juce::Font font (float height) { return setFaceplateFont (loadFaceplateTypeface(), height); }
} // namespace

LearnOverlay::LearnOverlay() = default;

LearnOverlay::~LearnOverlay() { stopTimer(); }

void LearnOverlay::present()
{
    setVisible (true);
    toFront (false);
    startTimerHz (30);
}

void LearnOverlay::timerCallback()
{
    if (status.isNotEmpty() && statusTicks-- <= 1)
    {
        setVisible (false);
        stopTimer();
        return;
    }
    repaint();
}

void LearnOverlay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (withAlphaByte (card, 0xf5));
    g.fillRoundedRectangle (bounds, 9.0f);
    g.setColour (withAlphaByte (accent, 0xd9));
    g.drawRoundedRectangle (bounds.reduced (0.75f), 9.0f, 1.5f);

    const auto content = bounds.withTrimmedLeft (18.0f).withTrimmedRight (18.0f).withTrimmedTop (14.0f).withTrimmedBottom (14.0f);
    const float cw = std::max (0.0f, content.getWidth());
    const float ch = std::max (0.0f, content.getHeight());
    const float headerHeight = std::min (22.0f, ch);
    auto header = title;
    if (status.isEmpty() && title != "LEARN")
        header += juce::String::fromUTF8 (" \xe2\x80\x94 STAY QUIET");
    g.setColour (juce::Colour (lightAccent));
    drawTrackedText (g, header, font (16.0f), juce::Justification::centredLeft, { 18.0f, 14.0f, cw, headerHeight }, 0.15f);

    const float gap = std::min (6.0f, ch - headerHeight);
    const float top = 14.0f + headerHeight + gap;
    const juce::Rectangle<float> graph { 18.0f, top, cw, std::max (0.0f, content.getBottom() - top) };
    const auto yOf = [&graph] (float db) { return graph.getY() + std::clamp (-db / 80.0f, 0.0f, 1.0f) * graph.getHeight(); };

    const auto gridFont = font (10.0f);
    for (int db : { -20, -40, -60 })
    {
        const float y = yOf (static_cast<float> (db));
        g.setColour (withAlphaByte (accent, 0x1f));
        g.fillRect (graph.getX(), y, graph.getWidth(), 1.0f);
        g.setColour (juce::Colour (dimmerText));
        drawTrackedText (g, juce::String (db), gridFont, juce::Justification::centredLeft, { 22.0f, y - 13.0f, 40.0f, 12.0f }, 0.06f);
    }

    if (levels != nullptr && levels->size() >= 2)
    {
        const int n = std::max (extent ? extent() : expectedTicks, 2);
        juce::Path trace;
        for (size_t i = 0; i < levels->size(); ++i)
        {
            const float x = graph.getX() + static_cast<float> (i) * graph.getWidth() / static_cast<float> (n - 1);
            const float y = yOf ((*levels)[i]);
            if (i == 0)
                trace.startNewSubPath (x, y);
            else
                trace.lineTo (x, y);
        }
        juce::Path area (trace);
        const float lastX = graph.getX() + static_cast<float> (levels->size() - 1) * graph.getWidth() / static_cast<float> (n - 1);
        area.lineTo (lastX, graph.getBottom());
        area.lineTo (graph.getX(), graph.getBottom());
        area.closeSubPath();
        g.setColour (withAlphaByte (accent, 0x2e));
        g.fillPath (area);
        g.setColour (juce::Colour (accent));
        g.strokePath (trace, juce::PathStrokeType (1.6f));
    }

    if (marker && status.isEmpty())
    {
        const float value = marker();
        if (value > -200.0f)
        {
            const float y = yOf (value);
            const float dashes[] { 5.0f, 4.0f };
            g.setColour (juce::Colour (lightAccent));
            g.drawDashedLine ({ graph.getX(), y, graph.getRight(), y }, dashes, 2, 1.4f);
            drawTrackedText (g, juce::String (roundHalfEven (value)) + " DB", font (13.0f), juce::Justification::centredLeft,
                             { graph.getRight() - 74.0f, y - 18.0f, 70.0f, 14.0f }, 0.08f);
        }
    }

    if (status.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        drawTrackedText (g, status, font (24.0f), juce::Justification::centred, graph, 0.12f);
    }
}
} // namespace kestruneamp
