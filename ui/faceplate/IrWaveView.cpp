#include "IrWaveView.h"

#include "kit/NumberText.h"

#include "cabir/IrWave.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wendmark::appkit
{
namespace
{
constexpr double snapMarksMs[] = { 25.0, 50.0, 100.0, 200.0, 500.0 };

bool nearlyEqual (double a, double b) noexcept
{
    return std::abs (a - b) <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

juce::String wholeText (double value) { return juce::String (static_cast<juce::int64> (std::nearbyint (value))); }

juce::String channelText (int channels)
{
    if (channels == 1)
        return "mono";
    if (channels == 2)
        return "stereo";
    return juce::String (channels) + "ch";
}

// The lowest trim fraction: two milliseconds of the response, and never 0.
float lowestTrim (double length) noexcept
{
    return length > 0.0 ? static_cast<float> (std::max (0.0001, 2.0 / length)) : 0.001f;
}

juce::Font plainFont (float height) { return juce::Font (height); }
juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }
} // namespace

IrWaveView::IrWaveView() = default;

IrWaveView::~IrWaveView() { stopTimer(); }

//==============================================================================
void IrWaveView::loadImpulseResponse (const void* bytes, std::size_t size)
{
    auto wave = bytes != nullptr && size > 0 ? kestruneamp::decodeIrWave (bytes, size) : std::nullopt;
    if (! wave)
    {
        clear();
        return;
    }

    peakSamples = std::move (wave->peaks);
    trimFraction = 1.0f;
    lengthMs = static_cast<double> (peakSamples.size()) / wave->rate * 1000.0;
    rebuildEnvelope();

    const double kHz = wave->rate / 1000.0;
    const auto length = wholeText (lengthMs);
    infoLine = length + "ms  |  " + kestruneamp::fixedText (kHz, 1) + "kHz  |  " + juce::String (wave->bitsPerSample) + "-bit  |  "
               + channelText (wave->channels);
    const bool whole = std::abs (kHz - std::nearbyint (kHz)) < 0.05;
    shortInfoLine = length + "ms " + (whole ? wholeText (kHz) : kestruneamp::fixedText (kHz, 1)) + "/" + juce::String (wave->bitsPerSample);
    repaint();
}

void IrWaveView::clear()
{
    envelope.clear();
    peakSamples.clear();
    peakSamples.shrink_to_fit();
    infoLine = {};
    shortInfoLine = {};
    trimFraction = 1.0f;
    lengthMs = currentWindowMs = targetWindowMs = 0.0;
    stopTimer();
    repaint();
}

void IrWaveView::rebuildEnvelope()
{
    if (peakSamples.empty() || ! (lengthMs > 0.0))
        return;

    const auto count = static_cast<double> (peakSamples.size());
    const double span = currentWindowMs > 0.0 && currentWindowMs <= lengthMs ? currentWindowMs : lengthMs;
    const auto c = static_cast<std::int64_t> (std::clamp (span * count / lengthMs, 1.0, count));

    envelope.assign (envelopeBins, 0.0f);
    float largest = 0.0f;
    for (int i = 0; i < envelopeBins; ++i)
    {
        const auto start = c * i / envelopeBins;
        auto end = c * (i + 1) / envelopeBins;
        if (end <= start)
            end = std::min (start + 1, c);
        float bin = 0.0f;
        for (auto k = start; k < end; ++k)
            bin = std::max (bin, peakSamples[static_cast<std::size_t> (k)]);
        envelope[static_cast<std::size_t> (i)] = bin;
        largest = std::max (largest, bin);
    }
    if (largest > 0.0f)
        for (auto& v : envelope)
            v /= largest;
}

double IrWaveView::effectiveWindow (double window) const noexcept { return window > 0.0 && window <= lengthMs ? window : lengthMs; }

void IrWaveView::glideTo (double targetMs)
{
    targetWindowMs = std::max (targetMs, 0.0);
    if (! nearlyEqual (effectiveWindow (targetWindowMs), effectiveWindow (currentWindowMs)))
    {
        if (! isTimerRunning())
            startTimerHz (60);
    }
    else
    {
        currentWindowMs = targetWindowMs;
    }
}

void IrWaveView::setViewWindow (double targetMs)
{
    glideTo (targetMs);

    if (trimOn && targetWindowMs > 0.0 && lengthMs > 0.0)
    {
        const auto w = static_cast<float> (std::min (targetWindowMs, lengthMs) / lengthMs);
        if (trimFraction > w + 0.0001f)
        {
            trimFraction = std::clamp (w, lowestTrim (lengthMs), 1.0f);
            if (onTrimMoved)
                onTrimMoved (trimFraction);
        }
    }
    repaint();
}

void IrWaveView::timerCallback()
{
    if (! (lengthMs > 0.0))
    {
        currentWindowMs = targetWindowMs;
        stopTimer();
        repaint();
        return;
    }

    const double c = effectiveWindow (currentWindowMs), t = effectiveWindow (targetWindowMs);
    const double e = c * std::pow (t / c, zoomExponent);
    if (std::abs (std::log (t / e)) < 0.01)
    {
        currentWindowMs = targetWindowMs;
        stopTimer();
    }
    else
    {
        currentWindowMs = e >= lengthMs ? 0.0 : e;
    }
    rebuildEnvelope();
    repaint();
}

//==============================================================================
float IrWaveView::trimX() const noexcept
{
    const double e = effectiveWindow (currentWindowMs);
    return static_cast<float> (std::min (trimFraction * lengthMs / std::max (e, 1.0), 1.0)) * static_cast<float> (getWidth());
}

float IrWaveView::handleX (float hz) const noexcept
{
    return static_cast<float> (getWidth()) * std::log (hz / 20.0f) / std::log (1000.0f);
}

float IrWaveView::filterGain (float hz) const noexcept
{
    float g = 1.0f;
    if (hpfOn)
        g *= 1.0f / std::sqrt (std::pow (hpfHz / hz, static_cast<float> (hpfSlope) / 3.0f) + 1.0f);
    if (lpfOn)
        g *= 1.0f / std::sqrt (std::pow (hz / lpfHz, static_cast<float> (lpfSlope) / 3.0f) + 1.0f);
    return g;
}

float IrWaveView::curveY (float hz) const noexcept
{
    const auto h = static_cast<float> (getHeight());
    return 1.3f * h - 0.68f * h * filterGain (hz);
}

int IrWaveView::targetAt (float x) const noexcept
{
    if (envelope.empty())
        return none;
    if (filterHandles)
    {
        if (hpfOn && std::abs (x - handleX (hpfHz)) < 14.0f)
            return highPassTarget;
        if (lpfOn && std::abs (x - handleX (lpfHz)) < 14.0f)
            return lowPassTarget;
    }
    return manualTrim && trimOn ? trimTarget : none;
}

//==============================================================================
void IrWaveView::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff191920u), 0.0f, 0.0f, juce::Colour (0xff101013u), 0.0f, h, false));
    g.fillAll();

    if (envelope.empty())
    {
        g.setColour (juce::Colour (0xff3a3a40u));
        g.setFont (plainFont (14.0f));
        g.drawText ("No IR", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const float cy = h / 2.0f, k = 0.46f * h;
    paintGrid (g, w, cy, k);

    if (isEnabled() && overlayPainter)
        overlayPainter (g, { 0.0f, 0.0f, w, h });

    // The envelope: its kept part in the envelope colour, what the trim cuts off faint.
    const float xT = trimX();
    const auto kept = (envelopeColour.getAlpha() == 0 ? accent : envelopeColour).withAlpha (static_cast<juce::uint8> (0xd9));
    const auto cut = juce::Colour (0x33ffffffu);
    const auto n = envelope.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const float v = envelope[i];
        float a = v;
        if (dbScale)
        {
            const float level = v > 0.0f ? std::max (20.0f * std::log10 (v), dbFloor) : dbFloor;
            a = std::clamp ((level - dbFloor) / (0.0f - dbFloor), 0.0f, 1.0f);
        }
        const float x = static_cast<float> (i) * w / static_cast<float> (n);
        g.setColour (x <= xT ? kept : cut);
        g.drawLine (x, cy - a * k, x, cy + a * k, 1.0f);
    }

    bool gripDrawn = false;
    if (trimOn)
    {
        if (trimFraction < 0.999f)
        {
            g.setColour (juce::Colour (0x73000000u));
            g.fillRect (xT, 0.0f, w - xT, h);
        }
        const float xL = std::clamp (xT, 4.0f, std::max (w - 4.0f, 4.0f));
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xcc)));
        g.drawLine (xL, 0.0f, xL, h, 1.5f);
        if (manualTrim)
        {
            g.setColour (accent);
            g.fillRoundedRectangle (xL - 6.0f, cy - 20.0f, 12.0f, 40.0f, 3.0f);
            g.setColour (juce::Colour (0xcc141417u));
            for (const float dx : { -2.5f, 0.0f, 2.5f })
                g.drawLine (xL + dx, cy - 8.0f, xL + dx, cy + 8.0f, 1.0f);
            gripDrawn = true;
        }
    }

    if (filterHandles && (hpfOn || lpfOn))
        paintFilters (g, w, h, gripDrawn);

    paintBubble (g, w, h, cy);

    const float s = std::max (h - 16.0f, 0.0f), m = std::min (s, 18.0f);
    g.setColour (juce::Colour (0xffb0b0b0u));
    g.setFont (plainFont (12.0f));
    g.drawText (shortInfo ? shortInfoLine : infoLine, juce::Rectangle<float> (8.0f, s - m + 8.0f, std::max (w - 16.0f, 0.0f), m),
                juce::Justification::bottomLeft, false);

    if (! isEnabled())
        g.fillAll (juce::Colour (0xa8141417u));
}

std::array<IrWaveView::LevelLine, 3> IrWaveView::levelLines (float k) const
{
    const auto dbHeight = [this, k] (float level) {
        return k * std::clamp ((std::max (level, dbFloor) - dbFloor) / (0.0f - dbFloor), 0.0f, 1.0f);
    };
    if (dbScale)
        return { { { "-12", dbHeight (-12.0f) }, { "-24", dbHeight (-24.0f) }, { "-36", dbHeight (-36.0f) } } };
    return { { { "-6", 0.5011872f * k }, { "-12", 0.25118864f * k }, { "-18", 0.12589253f * k } } };
}

juce::Rectangle<float> IrWaveView::infoTextArea() const
{
    const auto& text = shortInfo ? shortInfoLine : infoLine;
    if (envelope.empty() || text.isEmpty())
        return {};
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float s = std::max (h - 16.0f, 0.0f), m = std::min (s, 18.0f);
    const auto font = plainFont (12.0f);
    return { 8.0f, s + 8.0f - std::min (font.getHeight(), m), std::min (font.getStringWidthFloat (text), std::max (w - 16.0f, 0.0f)),
             std::min (font.getHeight(), m) };
}

juce::Rectangle<float> IrWaveView::levelLabelArea() const
{
    if (envelope.empty())
        return {};
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto font = plainFont (9.0f);
    juce::Rectangle<float> area;
    for (const auto& line : levelLines (0.46f * h))
    {
        const float upper = std::floor (h / 2.0f - line.d);
        const float tw = std::min (font.getStringWidthFloat (line.text), 24.0f);
        area = area.getUnion ({ w - 2.0f - tw, upper - 6.0f, tw, 12.0f });
    }
    return area;
}

void IrWaveView::paintGrid (juce::Graphics& g, float w, float cy, float k) const
{
    g.setColour (juce::Colour (0x14ffffffu));
    g.fillRect (0.0f, std::floor (cy), w, 1.0f);

    g.setFont (plainFont (9.0f));
    for (const auto& line : levelLines (k))
    {
        const float upper = std::floor (cy - line.d), lower = std::floor (cy + line.d);
        g.setColour (juce::Colour (0x12ffffffu));
        g.fillRect (0.0f, upper, w, 1.0f);
        g.fillRect (0.0f, lower, w, 1.0f);
        g.setColour (juce::Colour (0x55b0b0b0u));
        g.drawText (line.text, juce::Rectangle<float> (w - 26.0f, upper - 6.0f, 24.0f, 12.0f), juce::Justification::centredRight, false);
    }

    if (! (lengthMs > 0.0))
        return;
    const double e = effectiveWindow (currentWindowMs);
    g.setFont (boldFont (9.5f));
    for (const double p : snapMarksMs)
    {
        if (! (p > e / 10.0 && p < e))
            continue;
        const float x = std::floor (static_cast<float> (p / e) * w);
        g.setColour (juce::Colour (0x30ffffffu));
        g.fillRect (x, 0.0f, 1.0f, static_cast<float> (getHeight()));
        g.setColour (juce::Colour (0xaab2b2bau));
        g.drawText (wholeText (p), juce::Rectangle<float> (x + 2.0f, 1.0f, 32.0f, 11.0f), juce::Justification::topLeft, false);
    }
}

void IrWaveView::paintFilters (juce::Graphics& g, float w, float h, bool gripDrawn) const
{
    const float unity = 0.62f * h;
    juce::Path curve, area;
    area.startNewSubPath (0.0f, unity);
    for (int x = 0; x <= static_cast<int> (w); ++x)
    {
        const auto fx = static_cast<float> (x);
        const float y = curveY (20.0f * std::pow (1000.0f, fx / std::max (w, 1.0f)));
        if (x == 0)
            curve.startNewSubPath (fx, y);
        else
            curve.lineTo (fx, y);
        area.lineTo (fx, y);
    }
    area.lineTo (w, unity);
    area.closeSubPath();

    const float fillTop = gripDrawn ? h / 2.0f + 8.0f : 0.46f * h;
    g.setGradientFill (juce::ColourGradient (filterFill.withAlpha (static_cast<juce::uint8> (0x66)), 0.0f, fillTop,
                                             filterFill.withAlpha (static_cast<juce::uint8> (0)), 0.0f, h, false));
    g.fillPath (area);

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x1f)));
    g.strokePath (curve, juce::PathStrokeType (5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x38)));
    g.strokePath (curve, juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (accent);
    g.strokePath (curve, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const int active = dragTarget != none ? dragTarget : hoverTarget;
    const auto handle = [&] (float hz, juce::Colour colour, bool isActive) {
        const float x = handleX (hz);
        const float dashes[] = { 5.0f, 4.0f };
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (isActive ? 0xff : 0xa6)));
        g.drawDashedLine (juce::Line<float> (x, 2.0f, x, h - 2.0f), dashes, 2, isActive ? 2.2f : 1.4f);
    };
    if (hpfOn)
        handle (hpfHz, hpfColour, active == highPassTarget);
    if (lpfOn)
        handle (lpfHz, lpfColour, active == lowPassTarget);
}

void IrWaveView::paintBubble (juce::Graphics& g, float w, float h, float cy) const
{
    const int target = dragTarget != none ? dragTarget : hoverTarget;
    juce::String text;
    juce::Point<float> anchor;
    if (target == trimTarget && trimOn)
    {
        text = wholeText (trimFraction * lengthMs) + " ms";
        anchor = { std::clamp (trimX(), 4.0f, std::max (w - 4.0f, 4.0f)), cy - 8.0f };
    }
    else if (target == highPassTarget && hpfOn && filterHandles)
    {
        text = wholeText (hpfHz) + " Hz";
        anchor = { handleX (hpfHz), curveY (hpfHz) };
    }
    else if (target == lowPassTarget && lpfOn && filterHandles)
    {
        text = kestruneamp::fixedText (lpfHz / 1000.0, 1) + " kHz";
        anchor = { handleX (lpfHz), curveY (lpfHz) };
    }
    else
    {
        return;
    }

    const float bw = 7.0f * static_cast<float> (text.length()) + 12.0f, bh = 16.0f;
    const float bx = std::clamp (anchor.x - bw / 2.0f, 0.0f, std::max (w - bw, 0.0f));
    const float top = anchor.y - 16.0f < 9.0f ? 1.0f : std::min (h - 9.0f, anchor.y - 16.0f) - 8.0f;
    const juce::Rectangle<float> box (bx, top, bw, bh);
    g.setColour (juce::Colour (0xdd0e0e12u));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xf2)));
    g.setFont (boldFont (11.0f));
    g.drawText (text, box, juce::Justification::centred, false);
}

//==============================================================================
void IrWaveView::mouseMove (const juce::MouseEvent& e)
{
    const int target = targetAt (e.position.x);
    if (target != hoverTarget)
    {
        hoverTarget = target;
        repaint();
    }
}

void IrWaveView::mouseExit (const juce::MouseEvent&)
{
    if (hoverTarget != none)
    {
        hoverTarget = none;
        repaint();
    }
}

void IrWaveView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
    {
        if (onTrimMenu)
            onTrimMenu();
        return;
    }
    dragTarget = targetAt (e.position.x);
    dragReferenceY = e.position.y;
    dragTo (e.position, e.mods.isCommandDown());
    repaint();
}

void IrWaveView::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e.position, e.mods.isCommandDown());
    repaint();
}

void IrWaveView::mouseUp (const juce::MouseEvent& e)
{
    const int released = dragTarget;
    dragTarget = none;
    hoverTarget = targetAt (e.position.x);
    if (released == trimTarget && autoZoom && lengthMs > 0.0)
    {
        const double window = std::clamp (2.0 * trimFraction * lengthMs, std::min (20.0, lengthMs), lengthMs);
        glideTo (window >= lengthMs ? 0.0 : window);
    }
    repaint();
}

void IrWaveView::dragTo (juce::Point<float> at, bool free)
{
    const auto w = static_cast<float> (getWidth());
    const float fx = std::min (at.x / std::max (w, 1.0f), 1.0f);

    if (dragTarget == lowPassTarget || dragTarget == highPassTarget)
    {
        const bool low = dragTarget == lowPassTarget;
        float f = fx < 0.0f ? 20.0f : 20.0f * std::pow (1000.0f, fx);
        f = low ? std::clamp (f, lpfLowest, lpfHighest) : std::clamp (f, hpfLowest, hpfHighest);
        (low ? lpfHz : hpfHz) = f;

        // Each 28 px of vertical travel steps the slope once, downwards steeper.
        const auto steps = static_cast<int> ((at.y - dragReferenceY) / 28.0f);
        auto& slopeStep = low ? onLowPassSlopeStep : onHighPassSlopeStep;
        if (steps != 0 && slopeStep)
        {
            dragReferenceY += 28.0f * static_cast<float> (steps);
            slopeStep (steps);
        }
        repaint();
        if (auto& moved = low ? onLowPassMoved : onHighPassMoved)
            moved (true, f);
        return;
    }

    if (dragTarget != trimTarget || ! manualTrim || envelope.empty())
        return;

    const double length = lengthMs;
    const double e = effectiveWindow (currentWindowMs);
    const float lowest = lowestTrim (length);
    const double scale = length > 0.0 ? e / length : 1.0;
    auto u = std::clamp (static_cast<float> (at.x / std::max (w, 1.0f) * scale), lowest, 1.0f);

    if (length > 0.0 && ! free)
    {
        // The nearest visible time mark within 19 px catches the trim; of equally near, the first.
        float reach = 19.0f;
        for (const double p : snapMarksMs)
        {
            if (! (p < e && e < 10.0 * p))
                continue;
            const float distance = std::abs (at.x - static_cast<float> (p / e) * w);
            if (distance < reach)
            {
                reach = distance;
                u = std::clamp (static_cast<float> (p / length), lowest, 1.0f);
            }
        }
    }

    if (std::abs (u - trimFraction) < 0.0001f)
        return;
    trimFraction = u;

    if (autoZoom && length > 0.0)
    {
        const double t = effectiveWindow (targetWindowMs);
        const double kept = u * length;
        double window = t;
        if (0.2 * t > kept)
            window = kept / 0.2;
        else if (kept > 0.8 * t)
            window = kept / 0.8;
        window = std::clamp (window, std::min (20.0, length), length);
        if (! nearlyEqual (window, t))
        {
            glideTo (window >= length ? 0.0 : window);
        }
    }
    repaint();
    if (onTrimMoved)
        onTrimMoved (u);
}
} // namespace wendmark::appkit
