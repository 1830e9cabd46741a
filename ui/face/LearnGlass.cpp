#include "LearnGlass.h"

#include "FaceLayout.h"
#include "Lettering.h"
#include "chrome/AppFont.h"
#include "kit/EvenRounding.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
namespace
{
constexpr float titleHeight = 28.655859f; // 1.35 × the legend text height
constexpr float labelHeight = 25.471876f; // 1.2 × the legend text height
constexpr float resultFontHeight = 39.1875f;
constexpr float leastResultHeight = 26.125002f;
constexpr int resultTicks = 300;

juce::String decibelText (float db)
{
    return juce::String (roundHalfEven (db)) + " dB";
}
} // namespace

LearnGlass::LearnGlass (GateLearner& gate, HumLearner& hum) : gateLearner (gate), humLearner (hum)
{
    gateLearner.onStart = [this] { begin (false); };
    humLearner.onStart = [this] { begin (true); };
    gateLearner.onTake = [this] (const GateLearner::Take& take) {
        showResult (take.code == 0 ? decibelText (take.thresholdDb) : take.code == 2 ? "CANCELLED"
                                                                                     : "NOTHING HEARD",
                    take.code == 0);
    };
    humLearner.onTake = [this] (const HumLearner::Take& take) { showResult (humTakeText (take), take.code == 0 && take.found); };
}

LearnGlass::~LearnGlass()
{
    gateLearner.onStart = nullptr;
    gateLearner.onTake = nullptr;
    humLearner.onStart = nullptr;
    humLearner.onTake = nullptr;
    stopTimer();
}

void LearnGlass::begin (bool hum)
{
    humMode = hum;
    resultText.clear();
    holdTicks = 0;
    shown = true;
    if (onShown)
        onShown (true);
    startTimerHz (30);
    repaint();
}

void LearnGlass::showResult (juce::String text, bool succeeded)
{
    success = succeeded;
    resultText = std::move (text);
    holdTicks = resultTicks;
    repaint();
}

void LearnGlass::hide()
{
    stopTimer();
    resultText.clear();
    shown = false;
    if (onShown)
        onShown (false);
}

void LearnGlass::timerCallback()
{
    if (resultText.isNotEmpty() && holdTicks-- <= 1)
        hide();
    repaint();
}

bool LearnGlass::hitTest (int, int)
{
    return shown;
}

void LearnGlass::mouseDown (const juce::MouseEvent&)
{
    if (gateLearner.isActive())
        gateLearner.cancel();
    else if (humLearner.isActive())
        humLearner.cancel();
    else
    {
        hide();
        repaint();
    }
}

juce::String LearnGlass::title() const
{
    return juce::String (humMode ? "HUM LEARN" : "LEARN") + (resultText.isEmpty() ? juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 STAY QUIET")) : juce::String());
}

float LearnGlass::resultHeight (float plotWidth, float plotHeight) const
{
    auto height = resultFontHeight;
    const auto width = wendmark::appkit::textWidth (kernedFont (height, 0.06f), resultText);
    if (width > plotWidth && width > 0.0f)
        height = std::max (leastResultHeight, height * plotWidth / width);
    if (height > plotHeight)
        height = std::max (leastResultHeight, plotHeight);
    return height;
}

void LearnGlass::paint (juce::Graphics& g)
{
    if (! shown)
        return;
    const auto W = std::max (0.0f, static_cast<float> (getWidth()) - 2.0f * inset.x);
    const auto H = std::max (0.0f, static_cast<float> (getHeight()) - 2.0f * inset.y);
    const auto x0 = inset.x, y0 = inset.y;

    const auto titleFont = kernedFont (textHeight13, 0.04f);
    const auto titleBox = std::min (H, titleHeight);
    g.setFont (titleFont);
    g.setColour (labelLilac);
    g.drawText (title(), juce::Rectangle<float> (x0, y0, W, titleBox), juce::Justification::centredLeft, false);

    const auto gap = std::min (4.0f, H - titleBox);
    const auto top = y0 + titleBox + gap;
    const auto P = H - titleBox - gap;
    const auto bottom = top + P;
    const auto yOf = [bottom, P] (float v) { return bottom - (v < -90.0f ? 0.0f : std::min (v, -10.0f) + 90.0f) * P / 80.0f; };

    const auto& levels = humMode ? humLearner.levelHistory() : gateLearner.levelHistory();
    const auto n = static_cast<int> (levels.size());
    if (n >= 2)
    {
        const auto intervals = humMode ? std::max (humLearner.extentTicks(), n) - 1 : 89;
        const auto step = W / static_cast<float> (std::max (intervals, 1));
        const auto k = resultText.isEmpty() ? 1.0f : 0.35f;
        juce::Path line;
        for (int i = 0; i < n; ++i)
        {
            const juce::Point<float> p (x0 + static_cast<float> (i) * step, yOf (levels[static_cast<size_t> (i)]));
            if (i == 0)
                line.startNewSubPath (p);
            else
                line.lineTo (p);
        }
        juce::Path fill;
        fill.startNewSubPath (x0, bottom);
        for (int i = 0; i < n; ++i)
            fill.lineTo (x0 + static_cast<float> (i) * step, yOf (levels[static_cast<size_t> (i)]));
        fill.lineTo (x0 + static_cast<float> (n - 1) * step, bottom);
        fill.closeSubPath();
        g.setColour (theme::violet.withAlpha (0.18f * k));
        g.fillPath (fill);
        g.setColour (theme::violet.withAlpha (k));
        g.strokePath (line, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto proposal = gateLearner.suggestion();
    if (! humMode && resultText.isEmpty() && proposal > -999.0f)
    {
        const auto y = yOf (proposal);
        if (W >= 0.1f)
        {
            const float dashes[] { 8.0f, 6.0f };
            g.setColour (theme::lilac);
            g.drawDashedLine ({ x0, y, x0 + W, y }, dashes, 2, 2.0f);
        }
        auto labelTop = y - 2.0f - labelHeight;
        if (labelTop < top)
            labelTop = y + 2.0f;
        g.setFont (titleFont);
        g.setColour (keyText);
        g.drawText (decibelText (proposal), juce::Rectangle<float> (x0 + W - 160.0f, labelTop, 160.0f, labelHeight),
                    juce::Justification::centredRight, false);
    }

    if (resultText.isNotEmpty())
    {
        g.setFont (kernedFont (resultHeight (W, P), 0.06f));
        g.setColour (success ? keyText : labelLilac);
        g.drawText (resultText, juce::Rectangle<float> (x0, top, W, P), juce::Justification::centred, false);
    }
}
} // namespace kestruneamp::face
