#include "DeviceScope.h"

#include "EqSpectrumOverlay.h"
#include "NightPanel.h"
#include "chain/AmpScopeFeed.h"
#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
using namespace nightpanel;
constexpr float corner = cornerRadius;
constexpr float peakFloor = 0.02f;
constexpr int shapeLength = 600;
constexpr int envelopeSegments = 128;

// 0 at -80 dB (and for silence), 1 at 0 dB.
float levelShare (float v)
{
    const float a = std::fabs (v);
    if (a <= 0.0f)
        return 0.0f;
    return std::clamp ((std::max (20.0f * std::log10 (a), -80.0f) + 80.0f) / 80.0f, 0.0f, 1.0f);
}

bool labelsFit (juce::Rectangle<float> inner) { return inner.getWidth() >= 360.0f && inner.getHeight() >= 120.0f; }
} // namespace

DeviceScope::DeviceScope (AmpScopeFeed& scopeFeed, std::function<double (double)> responseFunction)
    : response (std::move (responseFunction)), feed (scopeFeed)
{
    setInterceptsMouseClicks (false, false);
}

DeviceScope::~DeviceScope() { stopTimer(); }

void DeviceScope::visibilityChanged()
{
    // The panel holds a scope per picture and shows one: the others neither tick nor repaint, nor
    // does a DEVICE, PHOTO or EQ scope, which draws nothing of the feed.
    if (isVisible() && mode != device && mode != photo && mode != eq)
        startTimer (16);
    else
        stopTimer();
}

void DeviceScope::timerCallback()
{
    if (tap != nullptr && mode == tone && shownOnScreen())
        tickTone();
    if (asked.changesTo (shown()))
        repaint();
}

DeviceScope::Shown DeviceScope::shown() const
{
    Shown s;
    s.mode = mode;
    if (mode == device || mode == photo || mode == eq)
        return s;
    // Every write of the feed moves the transfer sequence; a history restart clears the bins.
    s.half = half;
    s.transfers = feed.transferSequence();
    s.bins = feed.binSequence();
    s.binsInUse = feed.binsInUse();
    s.binLength = feed.binLength();
    s.binFill = feed.binFillLevel();
    if (mode != tone)
        return s;
    s.tapShown = tap != nullptr && (showSpectra == nullptr || showSpectra->load());
    s.wantedOrder = wantedOrder;
    s.spectrum = shownSpectrum (spectrum);
    s.analyser = toneAnalyser.changes();
    s.sampleRate = sampleRate;
    s.responseChanges = responseChanges ? responseChanges() : 0;
    return s;
}

bool DeviceScope::shownOnScreen() const
{
    // Visible up to a parentless top: a scope painted off screen in a test ticks like a shown one.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

void DeviceScope::tickTone()
{
    if (wantedOrder < LiveSpectrum::maxOrder)
    {
        spectrum.tick (*tap, wantedOrder);
        return;
    }
    // The frame belongs to this side once the acquire load has seen 1 and goes back with the
    // release store of 0 after the copy.
    if (tap->ready.load (std::memory_order_acquire) == 1)
    {
        const auto count = std::clamp (tap->frameSize, 0, ToneAnalyser::inputSize);
        const auto order = tap->order;
        std::copy_n (tap->frame.begin(), count, toneAnalyser.input.begin());
        tap->ready.store (0, std::memory_order_release);
        if (order == wantedOrder)
        {
            toneAnalyser.analyse (order);
            return;
        }
    }
    toneAnalyser.idleTick();
}

bool DeviceScope::takeWindow()
{
    const int before = feed.transferSequence();
    if (before == 0 || (before & 1) != 0)
        return false;
    const int from = feed.transferWriteIndex();
    std::array<float, windowSize> d, w;
    for (int i = 0; i < windowSize; ++i)
    {
        const int k = (from + i) % AmpScopeFeed::transferSize;
        d[static_cast<std::size_t> (i)] = feed.transferInput (k);
        w[static_cast<std::size_t> (i)] = feed.transferOutput (k);
    }
    // A window that a write overlapped may mix two blocks: keep the last whole one.
    if (feed.transferSequence() != before)
        return false;

    double dryEnergy = 0.0, wetEnergy = 0.0;
    for (int i = 0; i < windowSize; ++i)
    {
        dryEnergy += static_cast<double> (d[static_cast<std::size_t> (i)]) * d[static_cast<std::size_t> (i)];
        wetEnergy += static_cast<double> (w[static_cast<std::size_t> (i)]) * w[static_cast<std::size_t> (i)];
    }
    if (dryEnergy > 1e-12 && wetEnergy > 1e-12)
    {
        const auto gain = static_cast<float> (std::sqrt (dryEnergy / wetEnergy));
        for (auto& v : w)
            v *= gain;
    }
    dry = d;
    wet = w;
    windowValid = true;
    return true;
}

DeviceScope::ShapeTrace DeviceScope::shapeTrace (const std::array<float, windowSize>& d, const std::array<float, windowSize>& w)
{
    int end = windowSize - 1;
    for (int e = windowSize - 2; e >= windowSize / 2 + 1; --e)
        if (d[static_cast<std::size_t> (e)] <= 0.0f && d[static_cast<std::size_t> (e + 1)] > 0.0f)
        {
            end = e;
            break;
        }
    ShapeTrace t;
    t.end = end;
    t.start = end - std::min (end, shapeLength);
    float peak = peakFloor;
    for (int i = t.start; i < t.end; ++i)
        peak = std::max ({ peak, std::fabs (d[static_cast<std::size_t> (i)]), std::fabs (w[static_cast<std::size_t> (i)]) });
    t.scale = 0.92f / peak;
    return t;
}

void DeviceScope::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto frame = ground.draw (g, w, h, mode == tone);
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (frame);
        takeWindow();
        const juce::Rectangle<float> inner (6.0f, 6.0f, std::max (w - 12.0f, 0.0f), std::max (h - 12.0f, 0.0f));
        if (! inner.isEmpty())
        {
            switch (mode)
            {
                case shape:
                    paintShape (g, inner);
                    break;
                case envelope:
                    paintEnvelope (g, inner);
                    break;
                case transfer:
                    paintTransfer (g, inner);
                    break;
                case wave:
                    paintWave (g, inner);
                    break;
                case device:
                case photo:
                    paintDevice (g, inner);
                    break;
                case tone:
                {
                    ToneView::Sources sources;
                    sources.response = &response;
                    sources.tapShown = tap != nullptr && (showSpectra == nullptr || showSpectra->load());
                    sources.wantedOrder = wantedOrder;
                    sources.spectrum = &spectrum;
                    sources.analyser = &toneAnalyser;
                    sources.wetWindow = windowValid ? wet.data() : nullptr;
                    sources.sampleRate = sampleRate;
                    toneView.paint (g, inner, sources);
                    break;
                }
                default:
                    break;
            }
        }
    }
    g.setColour (violetRule);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), corner, 1.0f);
}

void DeviceScope::paintShape (juce::Graphics& g, juce::Rectangle<float> inner)
{
    if (! windowValid)
        return;
    const auto t = shapeTrace (dry, wet);
    const int n = t.end - t.start;
    if (n < 2)
        return;
    const auto trace = [&] (const std::array<float, windowSize>& v, juce::Colour colour, float thickness) {
        juce::Path p;
        for (int i = 0; i < n; ++i)
        {
            const float x = inner.getX() + inner.getWidth() * static_cast<float> (i) / static_cast<float> (n - 1);
            const float y = inner.getY() + inner.getHeight() / 2.0f
                            - 0.5f * inner.getHeight() * std::clamp (v[static_cast<std::size_t> (t.start + i)] * t.scale, -1.0f, 1.0f);
            if (i == 0)
                p.startNewSubPath (x, y);
            else
                p.lineTo (x, y);
        }
        g.setColour (colour);
        g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };
    trace (dry, lavender.withAlpha (static_cast<juce::uint8> (0xbf)), 1.0f);
    trace (wet, orange, 1.6f);
}

void DeviceScope::paintLevelGrid (juce::Graphics& g, juce::Rectangle<float> band, bool labelled)
{
    static const char* const labels[] = { "-20", "-40", "-60" };
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 10.0f);
    for (int i = 0; i < 3; ++i)
    {
        const float y = band.getY() + 0.25f * static_cast<float> (i + 1) * band.getHeight();
        g.setColour (violetWash);
        g.fillRect (band.getX(), y, band.getWidth(), 1.0f);
        if (labelled)
        {
            g.setColour (dimGrey);
            drawTrackedText (g, labels[i], font, juce::Justification::centredLeft, { 10.0f, y - 12.0f, 34.0f, 11.0f }, 0.06f);
        }
    }
}

void DeviceScope::paintEnvelope (juce::Graphics& g, juce::Rectangle<float> inner)
{
    if (! windowValid)
        return;
    paintLevelGrid (g, inner, labelsFit (inner));
    constexpr int segment = std::max (1, windowSize / envelopeSegments);
    const auto curve = [&] (const std::array<float, windowSize>& v, juce::Colour colour, float fillAlpha) {
        juce::Path p;
        p.startNewSubPath (inner.getX(), inner.getBottom());
        for (int k = 0; k < envelopeSegments; ++k)
        {
            float m = 0.0f;
            for (int i = k * segment; i < (k + 1) * segment; ++i)
                m = std::max (m, std::fabs (v[static_cast<std::size_t> (i)]));
            const float x = inner.getX() + inner.getWidth() * static_cast<float> (k) / (envelopeSegments - 1);
            p.lineTo (x, inner.getBottom() - inner.getHeight() * levelShare (m));
        }
        p.lineTo (inner.getRight(), inner.getBottom());
        p.closeSubPath();
        g.setColour (colour.withAlpha (fillAlpha));
        g.fillPath (p);
        g.setColour (colour);
        g.strokePath (p, juce::PathStrokeType (1.3f));
    };
    curve (dry, violet, 0.15f);
    curve (wet, orange, 0.22f);
}

void DeviceScope::paintTransfer (juce::Graphics& g, juce::Rectangle<float> inner)
{
    if (! windowValid)
        return;
    const float s = std::min (inner.getWidth(), inner.getHeight());
    const float x0 = inner.getX() + (inner.getWidth() - s) / 2.0f, y0 = inner.getY() + (inner.getHeight() - s) / 2.0f;
    const float cx = x0 + s / 2.0f, cy = y0 + s / 2.0f;
    g.setColour (violetWash);
    g.drawLine (x0, y0 + s, x0 + s, y0, 1.0f);
    float peak = peakFloor;
    for (int i = windowSize / 2; i < windowSize; ++i)
        peak = std::max ({ peak, std::fabs (dry[static_cast<std::size_t> (i)]), std::fabs (wet[static_cast<std::size_t> (i)]) });
    const float scale = 0.92f / peak;
    juce::Path p;
    for (int i = windowSize / 2; i < windowSize; ++i)
    {
        const float x = cx + s / 2.0f * std::clamp (dry[static_cast<std::size_t> (i)] * scale, -1.0f, 1.0f);
        const float y = cy - s / 2.0f * std::clamp (wet[static_cast<std::size_t> (i)] * scale, -1.0f, 1.0f);
        if (i == windowSize / 2)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    g.setColour (orange.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

void DeviceScope::paintWave (juce::Graphics& g, juce::Rectangle<float> inner)
{
    const int wanted = std::clamp (static_cast<int> (std::floor (inner.getWidth())), AmpScopeFeed::minBins, AmpScopeFeed::maxBins);
    if (feed.requestedBins() != wanted)
        feed.requestBins (wanted);

    // Until the audio thread has applied the count the history is being restarted: nothing to show.
    const int written = feed.binSequence();
    if (feed.binsInUse() != wanted || written <= 0)
        return;

    const bool labelled = labelsFit (inner);
    const float hb = inner.getHeight() / 2.0f;
    const float centre = inner.getY() + hb;
    if (half)
        paintLevelGrid (g, inner, labelled);
    else
    {
        paintLevelGrid (g, inner.withHeight (hb), labelled);
        g.setColour (violetWash);
        for (int i = 1; i <= 3; ++i)
            g.fillRect (inner.getX(), centre + 0.25f * static_cast<float> (i) * hb, inner.getWidth(), 1.0f);
    }
    const int c = wanted;
    const int current = written % c;
    for (int i = 0; i < c - 1; ++i)
    {
        const int b = (current + 1 + i) % c;
        columns[static_cast<std::size_t> (i)] = { feed.inputMinimum (b), feed.inputMaximum (b), feed.outputMinimum (b), feed.outputMaximum (b) };
    }
    columns[static_cast<std::size_t> (c - 1)] = columns[static_cast<std::size_t> (std::max (c - 2, 0))];
    const float d = static_cast<float> (feed.binFillLevel()) / static_cast<float> (std::max (feed.binLength(), 1));
    const int p = std::max (2, static_cast<int> (std::floor (inner.getWidth())));
    const auto columnAt = [&] (int x) -> const std::array<float, 4>& {
        return columns[static_cast<std::size_t> (std::min (c - 1, x * c / p))];
    };

    const auto outline = [&] (int side) {
        juce::Path path;
        if (half)
        {
            const auto yOf = [&] (const std::array<float, 4>& col) {
                const float v = std::max (-col[static_cast<std::size_t> (side)], col[static_cast<std::size_t> (side + 1)]);
                return inner.getBottom() - levelShare (v) * inner.getHeight();
            };
            path.startNewSubPath (inner.getX() - d, yOf (columns[0]));
            for (int x = 1; x <= p; ++x)
                path.lineTo (inner.getX() + static_cast<float> (x) - d, yOf (columnAt (x)));
            path.lineTo (inner.getX() + static_cast<float> (p) - d, inner.getBottom());
            path.lineTo (inner.getX() - d, inner.getBottom());
        }
        else
        {
            const auto yOf = [&] (float v) { return v >= 0.0f ? centre - levelShare (v) * hb : centre + levelShare (v) * hb; };
            path.startNewSubPath (inner.getX() - d, yOf (columns[0][static_cast<std::size_t> (side + 1)]));
            for (int x = 1; x <= p; ++x)
                path.lineTo (inner.getX() + static_cast<float> (x) - d, yOf (columnAt (x)[static_cast<std::size_t> (side + 1)]));
            for (int x = p; x >= 0; --x)
                path.lineTo (inner.getX() + static_cast<float> (x) - d, yOf (columnAt (x)[static_cast<std::size_t> (side)]));
        }
        path.closeSubPath();
        return path;
    };

    const auto dryPath = outline (0);
    g.setColour (orange.withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillPath (dryPath);
    g.strokePath (dryPath, juce::PathStrokeType (1.0f));
    g.setColour (violet);
    g.strokePath (outline (2), juce::PathStrokeType (1.4f));
}
} // namespace kestruneamp
