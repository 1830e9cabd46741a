#include "CompGraph.h"

#include "kit/FaceplateTypeface.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"
#include "kit/OnScreen.h"
#include "processor/AmpProcessor.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr int listSize = CompHistory::numColumns;

juce::ColourGradient reductionGradient (float top, float bottom)
{
    return juce::ColourGradient (theme::violet.brighter (0.3f), 0.0f, top, theme::orange, 0.0f, bottom, false);
}
} // namespace

const juce::Colour& CompGraph::ground = theme::compGraphGround;
const juce::Colour& CompGraph::traceGrey = theme::compGraphTraceGrey;

CompGraph::CompGraph (AmpProcessor& p)
    : processor (p),
      history (p.renderChain().published().compHistory),
      comp (p.parameter ("comp")),
      character (p.parameter ("comp_character")),
      threshold (p.parameter ("comp_threshold")),
      on (p.parameter ("comp_on")),
      entries (static_cast<std::size_t> (listSize))
{
    const auto attach = [this] (juce::RangedAudioParameter* parameter, bool repaints) {
        return parameter == nullptr ? nullptr
                                    : std::make_unique<juce::ParameterAttachment> (*parameter, [this, repaints] (float) {
                                          if (repaints)
                                              repaint();
                                      });
    };
    compAttachment = attach (comp, true);
    onAttachment = attach (on, false);
    thresholdAttachment = attach (threshold, true);
    characterAttachment = attach (character, true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    startTimerHz (30);
}

CompGraph::~CompGraph()
{
    // First of all, so the audio thread stops writing for a graph that is gone.
    history.open.store (false);
    stopTimer();
}

void CompGraph::follow()
{
    const bool showing = showsOnScreen (*this);
    history.open.store (showing);
    if (showing)
        pullHistory();
}

void CompGraph::timerCallback() { follow(); }
void CompGraph::visibilityChanged() { follow(); }
void CompGraph::parentHierarchyChanged() { follow(); }

void CompGraph::pullHistory()
{
    const auto a = static_cast<std::uint32_t> (history.writeCount());
    const auto n = static_cast<int> (std::min<std::uint32_t> (a, static_cast<std::uint32_t> (listSize)));
    for (int i = 0; i < n; ++i)
    {
        const auto column = history.column (static_cast<int> (a - static_cast<std::uint32_t> (n - i)));
        entries[static_cast<std::size_t> (i)] = { column.dry, column.output, column.gainReduction, column.wet,
                                                  column.continuing != 0 };
    }
    // The entries the writer may have touched during the copy are dropped from the front.
    const auto d = overwrittenEntries (n, a, static_cast<std::uint32_t> (history.writeCount()));
    if (d > 0)
        std::move (entries.begin() + d, entries.begin() + n, entries.begin());
    counterAtPull = a;
    entryCount = n - d;

    const auto now = static_cast<std::uint32_t> (history.writeCount());
    if (now != lastCounter)
    {
        lastCounter = now;
        repaint();
    }
}

int CompGraph::overwrittenEntries (int n, std::uint32_t before, std::uint32_t after) noexcept
{
    const auto c = after - before + 1u;
    const auto free = static_cast<std::uint32_t> (listSize - n);
    return c > free ? static_cast<int> (std::min<std::uint32_t> (c - free, static_cast<std::uint32_t> (n))) : 0;
}

int CompGraph::columnCount() const noexcept { return std::max (static_cast<int> (std::max (getWidth() - 2, 0)), 1); }

int CompGraph::entriesPerColumn() const noexcept { return std::max (juce::roundToInt (500.0 / columnCount()), 1); }

float CompGraph::levelDb (float level) noexcept { return level > 1e-6f ? 20.0f * std::log10 (level) : -120.0f; }

float CompGraph::plotHeight() const noexcept
{
    const auto h2 = std::max (getHeight() - 2, 0);
    return static_cast<float> (std::max (std::max (h2 + 1 - 34, 0) - 12, 0));
}

float CompGraph::yOfDb (float db) const noexcept
{
    const auto h = plotHeight();
    return juce::jlimit (34.0f, 34.0f + h, 34.0f - (db / 48.0f) * h);
}

juce::String CompGraph::readoutText (float grDb)
{
    if (grDb < -0.05f)
        return juce::String (juce::roundToInt (grDb)) + " dB";
    return "0 dB";
}

void CompGraph::paint (juce::Graphics& g)
{
    const auto w2 = static_cast<float> (std::max (getWidth() - 2, 0));
    const auto h2 = static_cast<float> (std::max (getHeight() - 2, 0));
    const auto head = std::min (h2, 30.0f);
    const auto reach = head - 6.0f;
    const auto plot = plotHeight();
    const auto floorY = 34.0f + plot;

    g.setColour (ground);
    g.fillRoundedRectangle ({ 1.0f, 1.0f, w2, h2 }, 3.0f);
    g.setColour (theme::hair);
    g.fillRect (juce::Rectangle<float> (1.0f, head + 2.0f, w2, 1.0f));
    for (int k = 1; k <= 3; ++k)
        g.fillRect (juce::Rectangle<float> (1.0f, 34.0f + static_cast<float> (k) * plot / 4.0f, w2, 1.0f));

    const int n = columnCount();
    const int per = entriesPerColumn();
    const auto a = static_cast<std::int64_t> (counterAtPull);
    const auto first = a - entryCount;
    const auto q = (a - 1) / per;
    juce::Path fillArea, fillRegion, input, processed, mix, reduction;
    bool drawn = false, previous = false;
    float regionX = 0.0f, lastX = 0.0f;
    const auto closeRegion = [&] {
        if (fillRegion.isEmpty())
            return;
        fillRegion.lineTo (lastX, floorY);
        fillRegion.lineTo (regionX, floorY);
        fillRegion.closeSubPath();
        fillArea.addPath (fillRegion);
        fillRegion.clear();
    };
    for (int i = 0; i < n && entryCount > 0; ++i)
    {
        const auto from = std::max ((q - n + 1 + i) * per, first);
        const auto to = std::min ((q - n + 2 + i) * per, a);
        if (from >= to)
        {
            previous = false;
            continue;
        }
        float inMax = 0.0f, mixMax = 0.0f, procMax = 0.0f, grMin = 0.0f;
        bool broken = false;
        for (auto k = from; k < to; ++k)
        {
            const auto& e = entries[static_cast<std::size_t> (k - first)];
            inMax = std::max (inMax, e.inputLevel);
            mixMax = std::max (mixMax, e.mixLevel);
            procMax = std::max (procMax, e.processedLevel);
            grMin = std::min (grMin, e.grDb);
            broken = broken || ! e.continuous;
        }
        const auto x = static_cast<float> (i) + 1.5f;
        const auto yIn = yOfDb (levelDb (inMax));
        const auto yMix = yOfDb (levelDb (mixMax));
        const auto yProc = yOfDb (levelDb (procMax));
        const auto yGr = std::min (grMin / -24.0f, 1.0f) * reach + 4.0f;
        if (previous && ! broken)
        {
            fillRegion.lineTo (x, yIn);
            input.lineTo (x, yIn);
            processed.lineTo (x, yProc);
            mix.lineTo (x, yMix);
            reduction.lineTo (x, yGr);
        }
        else
        {
            closeRegion();
            fillRegion.startNewSubPath (x, yIn);
            input.startNewSubPath (x, yIn);
            processed.startNewSubPath (x, yProc);
            mix.startNewSubPath (x, yMix);
            reduction.startNewSubPath (x, yGr);
            regionX = x;
        }
        lastX = x;
        previous = drawn = true;
    }
    closeRegion();

    if (drawn)
    {
        const juce::PathStrokeType line (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        g.setColour (theme::violet.withAlpha (static_cast<juce::uint8> (0x26)));
        g.fillPath (fillArea);
        g.setColour (theme::violet);
        g.strokePath (input, line);
        g.setColour (traceGrey);
        g.strokePath (processed, line);
        g.setColour (theme::orange);
        g.strokePath (mix, line);
        g.setGradientFill (reductionGradient (4.0f, 4.0f + reach / 2.0f));
        g.strokePath (reduction, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    const auto thresholdDb = threshold != nullptr ? threshold->convertFrom0to1 (threshold->getValue()) : 0.0f;
    g.setColour (theme::lilac);
    g.fillRect (juce::Rectangle<float> (1.0f, yOfDb (thresholdDb) - 0.75f, w2, 1.5f));

    const auto gr = entryCount > 0 ? entries[static_cast<std::size_t> (entryCount - 1)].grDb : 0.0f;
    const auto text = readoutText (gr);
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 13.0f);
    const juce::Rectangle<float> pill (1.0f, head - 6.5f, trackedTextWidth (text, font, 0.02f) + 12.0f, 18.0f);
    g.setColour (ground);
    g.fillRoundedRectangle (pill, 2.5f);
    g.setColour (theme::violet.brighter (0.3f).interpolatedWith (theme::orange, juce::jlimit (0.0f, 1.0f, gr / -12.0f)).brighter (0.3f));
    drawTrackedText (g, text, font, juce::Justification::centred, pill, 0.02f);
}

void CompGraph::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
    {
        if (onMenu)
            onMenu (e.getScreenPosition());
        return;
    }
    const auto thresholdDb = threshold != nullptr ? threshold->convertFrom0to1 (threshold->getValue()) : 0.0f;
    grabOffset = std::round (yOfDb (thresholdDb)) - static_cast<float> (e.y);
    pressed = true;
}

void CompGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressed || thresholdAttachment == nullptr || onAttachment == nullptr)
        return;
    if (! gestureOpen)
    {
        if (juce::roundToInt (e.getDistanceFromDragStart()) < 4)
            return;
        processor.workspace().beginEdit ({});
        thresholdAttachment->beginGesture();
        onAttachment->beginGesture();
        gestureOpen = true;
        repaint();
    }
    const auto h = std::max (plotHeight(), 1.0f);
    thresholdAttachment->setValueAsPartOfGesture (
        juce::jlimit (-48.0f, 0.0f, -((static_cast<float> (e.y) + grabOffset - 34.0f) / h) * 48.0f));
    onAttachment->setValueAsPartOfGesture (1.0f);
}

void CompGraph::mouseUp (const juce::MouseEvent&)
{
    if (gestureOpen)
    {
        thresholdAttachment->endGesture();
        onAttachment->endGesture();
        processor.workspace().endEdit();
        gestureOpen = false;
        repaint();
    }
    pressed = false;
}

void CompGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isPopupClick (e) || thresholdAttachment == nullptr || onAttachment == nullptr)
        return;
    processor.workspace().beginEdit ({});
    thresholdAttachment->setValueAsCompleteGesture (threshold->convertFrom0to1 (threshold->getDefaultValue()));
    onAttachment->setValueAsCompleteGesture (1.0f);
    processor.workspace().endEdit();
}

//==============================================================================
CompGrColumn::CompGrColumn (CompGraph& owner) : graph (&owner)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

CompGrColumn::~CompGrColumn() { stopTimer(); }

void CompGrColumn::timerCallback()
{
    if (! showsOnScreen (*graph))
        return;
    float d = 0.0f;
    const auto count = graph->validEntries();
    const auto& list = graph->historyEntries();
    for (int i = std::max (count - 7, 0); i < count; ++i)
        d = std::min (d, list[static_cast<std::size_t> (i)].grDb);
    if (std::abs (d - shownGr) > 0.05f)
    {
        shownGr = d;
        repaint();
    }
}

void CompGrColumn::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.setColour (CompGraph::ground);
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, 2.0f);
    g.setColour (theme::hair);
    for (int k = 1; k <= 3; ++k)
        g.fillRect (juce::Rectangle<float> (0.0f, static_cast<float> (k) * h / 4.0f, w, 1.0f));
    const auto v = shownGr > 0.0f ? 0.0f : std::min (-shownGr, 24.0f);
    if (v > 0.05f)
    {
        g.setGradientFill (reductionGradient (0.0f, h / 2.0f));
        g.fillRoundedRectangle ({ 0.0f, 0.0f, w, (v / 24.0f) * h }, 2.0f);
    }
}
} // namespace kestruneamp
