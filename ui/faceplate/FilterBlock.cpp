#include "FilterBlock.h"

#include "BlockBinders.h"
#include "EffectBlockParts.h"
#include "chain/EnvelopeFilterRefresh.h"
#include "kit/BlockMenu.h"
#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/PopupClick.h"
#include "kit/ShowMenuAsync.h"
#include "kit/TrackedText.h"
#include "kit/OnScreen.h"
#include "processor/AmpProcessor.h"
#include "tables/Palette.h"

#include <cmath>
#include <complex>

namespace kestruneamp
{
namespace
{
using Complex = std::complex<double>;

EnvelopeViewRing& ringOf (AmpProcessor& processor) { return processor.renderChain().published().envelopeView; }

juce::Font labelFont() { return setFaceplateFont (loadFaceplateTypeface(), 13.0f); }

// The sweep's ends: low and high clamped, their log2 (of 20 for an end below 20).
double log2End (float hz) { return std::log2 (std::max (static_cast<double> (hz), 20.0)); }
} // namespace

const juce::Colour& FilterCurve::ground = theme::filterCurveGround;

//==============================================================================
FilterCurve::FilterCurve (AmpProcessor& p) : processor (p), range (p.parameter ("filter_range"))
{
    history.resize (historySize);
    if (range != nullptr)
        rangeAttachment = std::make_unique<juce::ParameterAttachment> (*range, [this] (float) { repaint(); });
    for (const char* id : { "filter_on", "filter", "filter_mode", "filter_direction", "filter_resonance",
                            "filter_keep_lows", "filter_keep_hz" })
        if (auto* parameter = p.parameter (id))
            attachments.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { repaint(); }));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    startTimerHz (5);
}

FilterCurve::~FilterCurve()
{
    ringOf (processor).shown.store (false);
    stopTimer();
}

EnvelopeFilter::Settings FilterCurve::settings() const { return processor.envelopeFilterSettings ({}); }

float FilterCurve::responseDb (const EnvelopeFilter::Settings& s, float cutoffHz, float hz, double sampleRate)
{
    const auto fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    const auto pi = juce::MathConstants<double>::pi;
    const double q = juce::jlimit (0.5, 12.0, static_cast<double> (s.resonance));
    const double gq = q > 1.0 ? 1.0 / std::sqrt (q) : 1.0;
    const double k = juce::jlimit (0.0, 1.0, static_cast<double> (s.keepLows));
    const double m = juce::jlimit (0.0, 1.0, static_cast<double> (s.mix));
    const double omega = std::tan (pi * std::min (static_cast<double> (hz), 0.499 * fs) / fs);
    const double fc = std::min (juce::jlimit (20.0, 0.45 * fs, static_cast<double> (cutoffHz)), 0.45 * fs);
    const Complex sc { 0.0, omega / std::tan (pi * fc / fs) };
    const Complex sk { 0.0, omega / std::tan (pi * juce::jlimit (80.0, 300.0, static_cast<double> (s.keepHz)) / fs) };
    Complex h;
    if (s.bandpass != 0)
    {
        const auto den = 1.0 + std::sqrt (2.0) * sk + sk * sk;
        const auto lp4 = 1.0 / (den * den);
        const auto hp4 = (sk * sk * sk * sk) / (den * den);
        const auto bp = sc / (sc * sc + sc / q + 1.0);
        h = (lp4 + hp4) + m * (k * lp4 + gq * bp * ((1.0 - k) * lp4 + hp4) - (lp4 + hp4));
    }
    else
    {
        const auto hp2 = (sk * sk) / ((1.0 + sk) * (1.0 + sk));
        const auto lp = 1.0 / (sc * sc + sc / q + 1.0);
        h = 1.0 + m * (k * (1.0 - hp2) + gq * lp * ((1.0 - k) + k * hp2) - 1.0);
    }
    return static_cast<float> (20.0 * std::log10 (std::max (std::abs (h), 1.0e-9)));
}

float FilterCurve::restHz (const EnvelopeFilter::Settings& s)
{
    return juce::jlimit (20.0f, 12000.0f, s.down != 0 ? s.rangeHighHz : s.rangeLowHz);
}

float FilterCurve::reachHz (const EnvelopeFilter::Settings& s)
{
    if (! (s.mix > 0.0f))
        return restHz (s);
    const auto e = juce::jlimit (0.0, 1.0, (std::min (static_cast<double> (s.sensitivityDb), 36.0) - 18.0) / 30.0 + 1.0);
    const auto lo = log2End (s.rangeLowHz), hi = log2End (s.rangeHighHz);
    return static_cast<float> (std::exp2 (s.down != 0 ? hi - e * (hi - lo) : lo + e * (hi - lo)));
}

juce::String FilterCurve::frequencyText (float hz)
{
    if (hz < 1000.0f)
        return juce::String (juce::roundToInt (hz));
    const auto k = hz / 1000.0f;
    const auto whole = std::round (k);
    return (std::abs (k - whole) < 0.05f ? juce::String (static_cast<int> (whole)) : fixedText (k, 1)) + "K";
}

juce::Rectangle<float> FilterCurve::plot() const
{
    const auto g = std::max (getHeight() - 2, 0);
    const auto a = std::min (g, 20);
    const auto plotH = (g - a) - std::min (g - a, 18);
    const auto plotW = std::max (std::max (getWidth() - 2, 0) - 8, 0);
    return { 5.0f, static_cast<float> (a + 1), static_cast<float> (plotW), static_cast<float> (plotH) };
}

float FilterCurve::xOf (float hz) const
{
    const auto p = plot();
    const auto f = juce::jlimit (40.0f, 8000.0f, hz);
    return 5.0f + p.getWidth() * std::log (f / 40.0f) / std::log (200.0f);
}

float FilterCurve::yOf (float db) const
{
    const auto p = plot();
    if (db < -30.0f)
        return p.getBottom();
    return p.getY() + p.getHeight() * (12.0f - std::min (db, 12.0f)) / 42.0f;
}

juce::Rectangle<int> FilterCurve::labelBounds() const
{
    const auto g = std::max (getHeight() - 2, 0);
    const auto rest = restHz (settings());
    const auto width = trackedTextWidth (frequencyText (rest), labelFont(), 0.02f) + 8.0f;
    const auto height = std::min (std::max (g - 4, 0), 18);
    const auto c = xOf (rest) - width / 2.0f;
    const auto left = c < 4.0f ? 4.0f : std::min (c, static_cast<float> (std::max (std::max (getWidth() - 2, 0) - 6, 0)) + 4.0f - width);
    return juce::Rectangle<float> (left, 3.0f, width, static_cast<float> (height)).toNearestInt();
}

//==============================================================================
void FilterCurve::visibilityChanged() { check (showsOnScreen (*this)); }
void FilterCurve::parentHierarchyChanged() { check (showsOnScreen (*this)); }
void FilterCurve::timerCallback() { check (showsOnScreen (*this)); }

void FilterCurve::check (bool showingNow)
{
    auto& ring = ringOf (processor);
    if (showingNow != showing)
    {
        showing = showingNow;
        if (showing)
        {
            viewStart = ring.writeCount();
            startTimerHz (30);
        }
        else
        {
            ring.shown.store (false);
            startTimerHz (5);
        }
    }
    if (! showing)
        return;
    ring.shown.store (true);
    readRing (ring.writeCount());
}

void FilterCurve::readRing (std::int32_t counter)
{
    const auto& ring = ringOf (processor);
    const auto c = std::min ({ historySize, std::max (counter, 0), EnvelopeViewRing::size });
    count = 0;
    for (auto n = counter - c; n < counter; ++n)
    {
        const auto before = ring.sequence (n);
        const auto hz = ring.value (n);
        std::atomic_thread_fence (std::memory_order_acquire);
        if (before == n + 1 && ring.sequence (n) == n + 1)
            history[static_cast<std::size_t> (count++)] = { n, hz };
    }
    if (counter != lastCounter)
    {
        lastCounter = counter;
        repaint();
    }
}

int FilterCurve::ghostCutoffs (std::array<float, 8>& hz, std::array<int, 8>& age) const
{
    if (count == 0 || history[static_cast<std::size_t> (count - 1)].index < viewStart)
        return 0;
    const auto newest = history[static_cast<std::size_t> (count - 1)].index;
    int n = 0;
    for (int j = 8; j >= 1; --j)
    {
        const auto wanted = newest - 4 * j;
        if (wanted < viewStart)
            continue;
        for (int i = 0; i < count; ++i)
            if (history[static_cast<std::size_t> (i)].index == wanted)
            {
                hz[static_cast<std::size_t> (n)] = history[static_cast<std::size_t> (i)].hz;
                age[static_cast<std::size_t> (n++)] = j;
                break;
            }
    }
    return n;
}

int FilterCurve::rangeCount() const
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (range);
    return choice != nullptr ? choice->choices.size() : 0;
}

juce::PopupMenu FilterCurve::rangeList() const
{
    juce::PopupMenu menu;
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (range);
    if (choice == nullptr)
        return menu;
    const auto now = juce::roundToInt (range->convertFrom0to1 (range->getValue()));
    auto parameters = processor.renderChain().envelopeFilterParameters();
    for (int i = 0; i < choice->choices.size(); ++i)
    {
        // Each range's ends as the filter itself takes them.
        parameters.range = static_cast<float> (i);
        const auto s = envelopeFilterSettings (parameters, {});
        const auto end = s.down != 0 ? s.rangeHighHz : s.rangeLowHz;
        menu.addItem (i + 1, choice->choices[i] + "   " + frequencyText (end), true, i == now);
    }
    return menu;
}

void FilterCurve::takeRange (int result)
{
    if (result < 1 || result > rangeCount() || rangeAttachment == nullptr)
        return;
    auto& workspace = processor.workspace();
    workspace.beginEdit ({});
    rangeAttachment->setValueAsCompleteGesture (static_cast<float> (result - 1));
    workspace.endEdit();
}

void FilterCurve::openRangeList (const juce::MouseEvent& e)
{
    if (! isPopupClick (e) && labelBounds().contains (e.getPosition()))
    {
        showMenuAsync (rangeList(), juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (labelBounds())),
                       [safe = juce::Component::SafePointer<FilterCurve> (this)] (int result) {
                           if (safe != nullptr)
                               safe->takeRange (result);
                       });
        return;
    }
    if (onMenu)
        onMenu (e.getPosition());
}

void FilterCurve::mouseMove (const juce::MouseEvent& e)
{
    const auto over = labelBounds().contains (e.getPosition());
    if (over != labelHovered)
    {
        labelHovered = over;
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        repaint();
    }
}

void FilterCurve::mouseExit (const juce::MouseEvent&)
{
    if (labelHovered)
    {
        labelHovered = false;
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        repaint();
    }
}

juce::Path FilterCurve::curvePath (const EnvelopeFilter::Settings& s, float cutoffHz) const
{
    const auto p = plot();
    const auto w = p.getWidth();
    const auto n = std::max (static_cast<int> (w), w < 3.0f ? 2 : 0);
    const auto rate = processor.getSampleRate();
    juce::Path path;
    path.preallocateSpace (3 * (n + 1));
    for (int i = 0; i <= n; ++i)
    {
        const auto t = static_cast<float> (i) / static_cast<float> (n);
        const juce::Point<float> at { 5.0f + static_cast<float> (i) * w / static_cast<float> (n),
                                      yOf (responseDb (s, cutoffHz, 40.0f * std::pow (200.0f, t), rate)) };
        if (i == 0)
            path.startNewSubPath (at);
        else
            path.lineTo (at);
    }
    return path;
}

void FilterCurve::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto s = settings();
    const auto p = plot();
    g.setColour (ground);
    g.fillRoundedRectangle (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f), 3.0f);

    g.setColour (theme::hair);
    for (const float f : { 100.0f, 1000.0f })
        g.fillRect (xOf (f) - 0.5f, p.getY(), 1.0f, p.getHeight());
    g.setColour (theme::hair2);
    g.fillRect (p.getX(), yOf (0.0f) - 0.5f, p.getWidth(), 1.0f);

    const auto font = labelFont();
    g.setColour (theme::txDim);
    for (const auto& [f, text] : { std::pair<float, const char*> { 100.0f, "100" }, { 1000.0f, "1K" } })
    {
        const auto tw = trackedTextWidth (text, font, 0.02f) + 2.0f;
        drawTrackedText (g, text, font, juce::Justification::centred,
                         { xOf (f) - tw / 2.0f, p.getBottom() + 2.0f, tw, 15.0f }, 0.02f);
    }

    const auto rest = restHz (s);
    const auto far = juce::jlimit (20.0f, 12000.0f, s.down != 0 ? s.rangeLowHz : s.rangeHighHz);
    const auto reach = reachHz (s);
    const auto tickTop = p.getBottom() - 3.0f - 6.0f;
    g.setColour (theme::lilac.withAlpha (static_cast<juce::uint8> (0x59)));
    g.fillRect (xOf (far) - 0.5f, tickTop, 1.0f, 6.0f);
    g.setColour (theme::lilac);
    const auto barLeft = std::min (xOf (rest), xOf (reach));
    g.fillRect (barLeft, p.getBottom() - 3.75f - 1.5f, std::abs (xOf (reach) - xOf (rest)), 1.5f);
    g.fillRect (xOf (reach) - 0.75f, tickTop, 1.5f, 6.0f);
    g.setColour (theme::lilac.withAlpha (static_cast<juce::uint8> (0x99)));
    const float dashes[] { 3.0f, 3.0f };
    g.drawDashedLine ({ xOf (reach), p.getY(), xOf (reach), tickTop }, dashes, 2, 1.0f);
    g.setColour (theme::lilac);
    g.fillRect (xOf (rest) - 0.5f, p.getY(), 1.0f, p.getHeight());

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (p.toNearestInt());
        std::array<float, 8> ghosts {};
        std::array<int, 8> ages {};
        const auto ghostCount = ghostCutoffs (ghosts, ages);
        for (int i = 0; i < ghostCount; ++i)
        {
            const auto j = ages[static_cast<std::size_t> (i)];
            g.setColour (theme::violet.withAlpha ((1.0f - static_cast<float> (j) / 9.0f) * 0.55f));
            g.strokePath (curvePath (s, ghosts[static_cast<std::size_t> (i)]), juce::PathStrokeType (1.0f));
        }
        const bool fresh = count > 0 && history[static_cast<std::size_t> (count - 1)].index >= viewStart;
        const auto live = fresh ? history[static_cast<std::size_t> (count - 1)].hz : processor.renderChain().envelopeCutoffHz();
        g.setColour (theme::violet.withAlpha (static_cast<juce::uint8> (0xf2)));
        g.strokePath (curvePath (s, live),
                      juce::PathStrokeType (1.75f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto label = labelBounds().toFloat();
    g.setColour (labelHovered ? theme::tx : theme::lilac);
    drawTrackedText (g, frequencyText (rest), font, juce::Justification::centred, label, 0.02f);
    if (labelHovered)
    {
        g.setColour (theme::lilac.withAlpha (static_cast<juce::uint8> (0x99)));
        g.fillRect (label.getX() + 3.0f, label.getBottom() - 3.0f, std::max (label.getWidth() - 6.0f, 0.0f), 1.0f);
    }
}

//==============================================================================
FilterBlock::FilterBlock (AmpProcessor& p)
    : BlockFrame ("ENVELOPE", 1),
      processor (p),
      mixRail (*p.parameter ("filter"), p.parameter ("filter_on"), 0.0f, 1.0f, false),
      releaseRail (*p.parameter ("filter_release_ms"), nullptr, 30.0f, 1000.0f, false),
      curve (p)
{
    shieldWhenOff = false;
    bass::asBassAmount (mixRail, "MIX");
    mixRail.setTooltip ("MIX: WET/DRY");
    mixRail.onGesture = bass::editGestureHook (processor);
    asFaderRail (
        releaseRail, "RELEASE", [] (float v) { return juce::String (juce::roundToInt (v)) + " ms"; }, 0, mixRail);
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 13.0f);
    const auto widest = static_cast<int> (std::ceil (std::max (trackedTextWidth ("RELEASE", font, 0.0f),
                                                               trackedTextWidth ("1000 ms", font, 0.0f))));
    releaseRail.preferredWidth = widest < 45 ? 46 : widest + 2;
    for (juce::Component* child : { static_cast<juce::Component*> (&mixRail), static_cast<juce::Component*> (&curve),
                                    static_cast<juce::Component*> (&releaseRail) })
        addAndMakeVisible (child);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    const auto menu = bass::blockMenuAtPoint (processor.parameters(), *this, "ENVELOPE");
    curve.onMenu = menu;
    releaseRail.onMenu = menu;
    mixRail.onMenu = menu;
    attachPower (*p.parameter ("filter_on"));
    dimWhenIdle (curve, *p.parameter ("filter"));
}

FilterBlock::~FilterBlock() = default;

void FilterBlock::mouseDown (const juce::MouseEvent& e) { clickOnRailBlock (*this, e, processor.parameters(), "ENVELOPE"); }

void FilterBlock::layoutBody (juce::Rectangle<int> body) { placeRailsAround (body, mixRail, curve, releaseRail); }
} // namespace kestruneamp
