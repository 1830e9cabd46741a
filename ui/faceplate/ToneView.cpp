#include "ToneView.h"

#include "EqSpectrumOverlay.h"
#include "NightPanel.h"
#include "ToneAnalyser.h"
#include "chain/InPlaceFft.h"
#include "kit/FaceplateTypeface.h"
#include "kit/LiveSpectrum.h"
#include "kit/TrackedText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
using namespace nightpanel;
const juce::Colour steelBlue (0xff7f93b5u);
constexpr double tiltPerOctave = 4.5;
constexpr double spectrumRangeDb = 90.0;
constexpr float plainFloorDb = -78.0f;
constexpr double silentDb = -200.0;

// The frequency of a display position: 20 Hz at the left edge, 20 kHz at the right.
double frequencyAt (double x, double width)
{
    return x < 0.0 ? 20.0 : 20.0 * std::pow (10.0, 3.0 * std::min (x / std::max (width, 1.0), 1.0));
}

double tiltDb (double hz)
{
    return tiltPerOctave * std::log2 (hz / 1000.0);
}

float spectrumY (juce::Rectangle<float> inner, double levelDb)
{
    return inner.getY() + inner.getHeight() * static_cast<float> (std::clamp (-levelDb / spectrumRangeDb, 0.0, 1.0));
}

int displayPoints (float width)
{
    return std::clamp (static_cast<int> (std::floor (width)), 256, 900);
}

// A spectrum's three paths: the fill (closed along the bottom edge), the smoothed line and the
// peak line, drawn in steel blue.
struct SpectrumTrace
{
    explicit SpectrumTrace (juce::Rectangle<float> area) : inner (area) { fill.startNewSubPath (inner.getBottomLeft()); }

    void add (float x, float smoothedY, float peakY)
    {
        fill.lineTo (x, smoothedY);
        if (! started)
        {
            line.startNewSubPath (x, smoothedY);
            peakLine.startNewSubPath (x, peakY);
            started = true;
            return;
        }
        line.lineTo (x, smoothedY);
        peakLine.lineTo (x, peakY);
    }

    void draw (juce::Graphics& g)
    {
        fill.lineTo (inner.getBottomRight());
        fill.closeSubPath();
        g.setGradientFill (juce::ColourGradient (steelBlue.withAlpha (static_cast<juce::uint8> (0x38)), 0.0f,
                                                 0.3f * inner.getHeight() + inner.getY(),
                                                 steelBlue.withAlpha (static_cast<juce::uint8> (0x08)), 0.0f,
                                                 inner.getBottom(), false));
        g.fillPath (fill);
        g.setColour (steelBlue.withAlpha (static_cast<juce::uint8> (0xbf)));
        g.strokePath (line, juce::PathStrokeType (1.3f));
        g.setColour (steelBlue.withAlpha (static_cast<juce::uint8> (0x8c)));
        g.strokePath (peakLine, juce::PathStrokeType (1.0f));
    }

    juce::Rectangle<float> inner;
    juce::Path fill, line, peakLine;
    bool started = false;
};

void addPoint (juce::Path& p, bool first, float x, float y)
{
    if (first)
        p.startNewSubPath (x, y);
    else
        p.lineTo (x, y);
}

double halfBand (const ToneAnalyser& a)
{
    return std::pow (2.0, a.bandOctaves / 2.0);
}

// The lowest frequency at which a segment's band spans minBins bins.
double thresholdHz (const ToneAnalyser& a, int segment, double rate)
{
    const double b = halfBand (a);
    return a.minBins * rate / a.segment (segment).size / (b - 1.0 / b);
}
} // namespace

ToneView::ToneView() : work (plainSize), window (plainSize)
{
    for (int j = 0; j < plainSize; ++j)
        window[static_cast<std::size_t> (j)] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * j / (plainSize - 1)));
    cache.reserve (maxPoints);
}

float ToneView::eqY (juce::Rectangle<float> inner, double db) noexcept
{
    const auto level = static_cast<float> (db);
    const float v = ! (level >= -20.0f) ? -1.0f : std::min (level, 20.0f) / 20.0f;
    return inner.getY() + inner.getHeight() / 2.0f - v * inner.getHeight() / 2.0f;
}

void ToneView::paint (juce::Graphics& g, juce::Rectangle<float> inner, const Sources& s)
{
    drawn = none;
    if (s.response == nullptr || ! *s.response)
        return;
    paintGrid (g, inner);
    const double rate = s.sampleRate > 0.0 ? s.sampleRate : 48000.0;
    if (! s.tapShown)
    {
        drawn = plain;
        paintPlain (g, inner, s.wetWindow, rate);
    }
    else if (s.wantedOrder < 14 && s.spectrum != nullptr)
    {
        drawn = live;
        paintLive (g, inner, *s.spectrum, rate);
    }
    else if (s.analyser != nullptr)
    {
        drawn = analyser;
        paintAnalyser (g, inner, *s.analyser, rate);
    }
    paintEq (g, inner, *s.response);
}

void ToneView::paintGrid (juce::Graphics& g, juce::Rectangle<float> inner) const
{
    const float x0 = inner.getX(), y = inner.getY(), W = inner.getWidth(), H = inner.getHeight();
    const auto xOf = [&] (double f) { return x0 + W * static_cast<float> (std::log (f / 20.0) / std::log (1000.0)); };
    for (double decade : { 10.0, 100.0, 1000.0, 10000.0 })
        for (int m = 1; m <= 9; ++m)
        {
            const double f = m * decade;
            if (f < 20.0 || f > 20000.0)
                continue;
            const bool major = m == 1 || m == 2 || m == 5;
            g.setColour (violet.withAlpha (static_cast<juce::uint8> (major ? 0x33 : 0x12)));
            g.fillRect (xOf (f), y + 4.0f, 1.0f, H - 8.0f);
        }

    const float y0 = y + H / 2.0f;
    g.setColour (violetRule);
    g.fillRect (x0 + 4.0f, y0, W - 8.0f, 1.0f);
    g.setColour (violetWash);
    for (float share : { -0.6f, -0.3f, 0.3f, 0.6f })
        g.fillRect (x0 + 4.0f, y0 + share * H / 2.0f, W - 8.0f, 1.0f);

    if (W < 360.0f || H < 120.0f)
        return;
    const auto font = setFaceplateFont (loadFaceplateTypeface(), 12.0f);
    g.setColour (dimGrey);
    struct Label
    {
        const char* text;
        double hz;
    };
    for (const auto& l : { Label { "100", 100.0 }, Label { "200", 200.0 }, Label { "500", 500.0 }, Label { "1K", 1000.0 },
                           Label { "2K", 2000.0 }, Label { "5K", 5000.0 }, Label { "10K", 10000.0 } })
        drawTrackedText (g, l.text, font, juce::Justification::centred, { xOf (l.hz) - 24.0f, y + H - 18.0f, 48.0f, 13.0f }, 0.06f);
    struct Level
    {
        const char* text;
        float share;
    };
    for (const auto& l : { Level { "-12", 0.6f }, Level { "-6", 0.3f }, Level { "+6", -0.3f }, Level { "+12", -0.6f } })
        drawTrackedText (g, l.text, font, juce::Justification::centredLeft,
                         { x0 + 6.0f, y0 + l.share * H / 2.0f - 15.0f, 40.0f, 13.0f }, 0.08f);
}

void ToneView::paintLive (juce::Graphics& g, juce::Rectangle<float> inner, const LiveSpectrum& s, double rate) const
{
    const float W = inner.getWidth(), bottom = inner.getBottom();
    const int P = displayPoints (W);
    const int bins = std::max (2, static_cast<int> (s.bins));
    const double k = s.size / rate;
    const auto binOf = [&] (double f) { return std::clamp (static_cast<int> (std::floor (f * k)), 0, bins - 1); };

    SpectrumTrace trace (inner);
    int prev = binOf (20.0);
    for (int j = 0; j < P; ++j)
    {
        const double x = static_cast<double> (j) / P * W;
        const double f = frequencyAt (x, W);
        const int b = binOf (f);
        float sy = bottom, py = bottom;
        if (! (f > rate / 2.0 && prev >= bins - 1))
        {
            const auto column = spectrumColumn (s, prev, b, f * k);
            sy = spectrumY (inner, column.smoothed + tiltDb (f));
            py = spectrumY (inner, column.peak + tiltDb (f));
        }
        prev = b;
        trace.add (inner.getX() + static_cast<float> (x), sy, py);
    }
    trace.draw (g);
}

int ToneView::segmentFor (const ToneAnalyser& a, double hz, double rate)
{
    if (hz > rate / 2.0)
        return -1;
    bool anyData = false;
    for (int s = 0; s < a.segmentCount(); ++s)
        anyData = anyData || a.segment (s).hasData;
    const double b = halfBand (a);
    const double span = hz * (b - 1.0 / b);
    int chosen = -1;
    for (int s = 0; s < a.segmentCount(); ++s)
    {
        if (anyData && ! a.segment (s).hasData)
            continue;
        if (chosen < 0)
            chosen = s;
        else if (span >= a.minBins * rate / a.segment (s).size)
            chosen = s;
        else
            break;
    }
    return chosen;
}

ToneView::Band ToneView::bandOf (const ToneAnalyser& a, int segment, double hz, double rate)
{
    Band band;
    band.segment = segment;
    const auto& seg = a.segment (segment);
    const double b = halfBand (a);
    const double binWidth = rate / seg.size;
    const double top = seg.bins - 0.5;
    const double lo = std::clamp (hz / b / binWidth + 0.5, 0.5, top);
    const double hi = std::clamp (hz * b / binWidth + 0.5, 0.5, top);
    band.width = hi - lo;
    band.loIndex = static_cast<int> (std::floor (lo));
    band.loFrac = lo - band.loIndex;
    band.hiIndex = static_cast<int> (std::floor (hi));
    band.hiFrac = hi - band.hiIndex;
    if (band.width < 1.0)
    {
        const auto nearest = std::lround (hz / binWidth);
        band.narrow = nearest <= 0 || nearest >= seg.bins - 1 ? 0.5 : 1.0;
    }
    return band;
}

double ToneView::bandPower (const ToneAnalyser& a, const Band& band, bool peak) noexcept
{
    if (band.segment < 0 || band.width <= 0.0)
        return 0.0;
    const auto sum = [&] (int i, double frac) {
        const double v0 = peak ? a.peakPrefix (band.segment, i) : a.smoothedPrefix (band.segment, i);
        const double v1 = peak ? a.peakPrefix (band.segment, i + 1) : a.smoothedPrefix (band.segment, i + 1);
        return v0 + (v1 - v0) * frac;
    };
    const double power = sum (band.hiIndex, band.hiFrac) - sum (band.loIndex, band.loFrac);
    return band.narrow > 0.0 ? power / band.width * band.narrow : power;
}

void ToneView::rebuildCache (const ToneAnalyser& a, int pointCount, float width, double rate)
{
    cache.resize (static_cast<std::size_t> (pointCount));
    for (int i = 0; i < pointCount; ++i)
    {
        auto& p = cache[static_cast<std::size_t> (i)];
        const double x = static_cast<double> (i) / (pointCount - 1) * width;
        const double f = frequencyAt (x, width);
        p = Point {};
        p.x = static_cast<float> (x);
        p.tilt = std::pow (10.0, std::log2 (f / 1000.0) * tiltPerOctave / 10.0);
        const int seg = segmentFor (a, f, rate);
        if (seg < 0)
            continue;
        p.band = bandOf (a, seg, f, rate);
        if (seg > 0 && a.segment (seg - 1).hasData)
        {
            const double F = thresholdHz (a, seg, rate);
            const double s = seg + 1 < a.segmentCount()
                                 ? std::min (a.crossfadeOctaves, std::log2 (thresholdHz (a, seg + 1, rate) / F))
                                 : a.crossfadeOctaves;
            const double r = std::log2 (f / F);
            if (s > 0.0 && r < s)
            {
                p.weight = std::max (r, 0.0) / s;
                p.finer = bandOf (a, seg - 1, f, rate);
            }
        }
    }
}

void ToneView::paintAnalyser (juce::Graphics& g, juce::Rectangle<float> inner, const ToneAnalyser& a, double rate)
{
    const float W = inner.getWidth(), bottom = inner.getBottom();
    const int P = displayPoints (W);
    CacheKey key;
    key.points = P + 1;
    key.segments = a.segmentCount();
    for (int s = 0; s < a.segmentCount(); ++s)
        key.hasData[static_cast<std::size_t> (s)] = a.segment (s).hasData;
    key.prepared = a.prepareCount();
    key.width = W;
    key.rate = rate;
    key.bandOctaves = a.bandOctaves;
    key.crossfadeOctaves = a.crossfadeOctaves;
    key.minBins = a.minBins;
    if (! (key == cacheKey))
    {
        rebuildCache (a, P + 1, W, rate);
        cacheKey = key;
    }

    const auto levelY = [&] (double power, double tilt) {
        const double p = power * tilt;
        return spectrumY (inner, p <= 1e-20 ? silentDb : 10.0 * std::log10 (p));
    };
    SpectrumTrace trace (inner);
    for (const auto& p : cache)
    {
        float sy = bottom, py = bottom;
        if (p.band.segment >= 0)
        {
            double sm = bandPower (a, p.band, false), pk = bandPower (a, p.band, true);
            if (p.finer.segment >= 0)
            {
                sm = p.weight * sm + (1.0 - p.weight) * bandPower (a, p.finer, false);
                pk = p.weight * pk + (1.0 - p.weight) * bandPower (a, p.finer, true);
            }
            sy = levelY (sm, p.tilt);
            py = levelY (pk, p.tilt);
        }
        trace.add (inner.getX() + p.x, sy, py);
    }
    trace.draw (g);
}

void ToneView::paintPlain (juce::Graphics& g, juce::Rectangle<float> inner, const float* wet, double rate)
{
    if (wet == nullptr)
        return;
    for (int j = 0; j < plainSize; ++j)
        work[static_cast<std::size_t> (j)] = { wet[j] * window[static_cast<std::size_t> (j)], 0.0f };
    fftInPlace (work.data(), plainSize, false);
    for (int k = 0; k < plainBins; ++k)
    {
        const auto& x = work[static_cast<std::size_t> (k)];
        const float magnitude = k == 0 ? std::fabs (x.real()) : std::abs (x);
        const float level = std::max (20.0f * std::log10 (magnitude * 2.0f / plainSize), plainFloorDb);
        auto& s = levels[static_cast<std::size_t> (k)];
        s = level > s ? level : 0.85f * s + 0.15f * level;
    }

    const float W = inner.getWidth(), H = inner.getHeight(), bottom = inner.getBottom();
    const int P = std::max (static_cast<int> (std::floor (W)), 2);
    const double binWidth = rate / plainSize;
    juce::Path p;
    p.startNewSubPath (inner.getX(), bottom);
    for (int x = 0; x < P; ++x)
    {
        const double f0 = 20.0 * std::pow (1000.0, static_cast<double> (x) / (P - 1));
        const double f1 = 20.0 * std::pow (1000.0, static_cast<double> (x + 1) / (P - 1));
        const int first = std::clamp (static_cast<int> (std::floor (f0 / binWidth)), 1, plainBins - 1);
        const int last = std::clamp (static_cast<int> (std::ceil (f1 / binWidth)), first, plainBins - 1);
        float value = plainFloorDb;
        for (int k = first; k <= last; ++k)
            value = std::max (value, levels[static_cast<std::size_t> (k)]);
        const float y = std::clamp (bottom - (value - plainFloorDb) / -plainFloorDb * H, inner.getY(), bottom);
        p.lineTo (inner.getX() + static_cast<float> (x), y);
    }
    p.lineTo (inner.getX() + static_cast<float> (P - 1), bottom);
    p.closeSubPath();
    g.setColour (violet.withAlpha (static_cast<juce::uint8> (0x24)));
    g.fillPath (p);
    g.setColour (violet.withAlpha (static_cast<juce::uint8> (0x66)));
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

void ToneView::paintEq (juce::Graphics& g, juce::Rectangle<float> inner, const std::function<double (double)>& response) const
{
    const int n = std::max (static_cast<int> (std::floor (inner.getWidth())), 2);
    juce::Path p;
    for (int x = 0; x < n; ++x)
    {
        const double f = 20.0 * std::pow (1000.0, static_cast<double> (x) / (n - 1));
        addPoint (p, x == 0, inner.getX() + static_cast<float> (x), eqY (inner, response (f)));
    }
    g.setColour (orange);
    g.strokePath (p, juce::PathStrokeType (1.6f));
}
} // namespace kestruneamp
