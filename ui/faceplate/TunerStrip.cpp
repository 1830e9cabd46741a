#include "TunerStrip.h"

#include "analysis/TunerAnalysis.h"
#include "analysis/TunerModeState.h"
#include "analysis/TunerReadout.h"
#include "analysis/TunerTrack.h"
#include "kit/EvenRounding.h"
#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr juce::uint32 textColour = 0xffece9f6, dimText = 0xffa6a2bd, dimmerText = 0xff6f6b86;
constexpr juce::uint32 tunerGreen = 0xff5fc97a, orange = 0xffff8a3d, accent = 0xff9778ff, lightAccent = 0xffb9a6ff;

juce::Colour withAlphaByte (juce::uint32 argb, int alpha) { return juce::Colour (argb).withAlpha (static_cast<juce::uint8> (alpha)); }

juce::Colour scaledAlpha (juce::Colour c, float k)
{
    return c.withAlpha (static_cast<juce::uint8> (std::min (255.0f, std::round (static_cast<float> (c.getAlpha()) * k))));
}

juce::Font stripFont (float height) { return setFaceplateFont (loadFaceplateTypeface(), height); }
} // namespace

TunerStrip::TunerStrip (const TunerTrack& t, const TunerReadout& r, const TunerAnalysis& a, const TunerModeState& m)
    : track (t), readout (r), analysis (a), mode (m), style (tunerdraw::stripStyle())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    startTimerHz (30);
}

TunerStrip::~TunerStrip() { stopTimer(); }

void TunerStrip::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || event.mods.isCtrlDown())
    {
        if (onMenu)
            onMenu (event.getScreenPosition());
    }
    else if (onClick)
        onClick (event);
}

tunerdraw::StringRows TunerStrip::stringRows() const
{
    return tunerdraw::stringRowsFrom (analysis);
}

TunerStrip::MonoReading TunerStrip::monoReading() const
{
    MonoReading reading;
    const float p = track.pitchHz;
    if (! (p > 0.0f))
        return reading;
    reading.hasPitch = true;
    if (readout.strobeActive && readout.note >= 0)
    {
        reading.note = readout.note;
        reading.deviation = readout.targetHz > 0.0 ? 1200.0 * std::log2 (p / readout.targetHz) : 0.0;
    }
    else
    {
        const double n = 12.0 * std::log2 (p / track.referenceHz) + 69.0;
        reading.note = static_cast<int> (std::lround (n));
        reading.deviation = (n - reading.note) * 100.0;
    }
    reading.octave = reading.note / 12 - 1;
    reading.hum = track.humMainsHz;
    reading.inTune = std::abs (track.cents) <= 2.5f && reading.hum == 0;
    reading.needle = track.cents < -50.0f ? 0.0f : std::min (track.cents, 50.0f) + 50.0f;
    return reading;
}

juce::String TunerStrip::centsText (double deviation)
{
    return juce::String (deviation >= 0.5 ? "+" : "") + juce::String (roundHalfEven (deviation)) + " C";
}

juce::Colour TunerStrip::markColour (const MonoReading& reading) const
{
    if (reading.hum != 0)
        return scaledAlpha (juce::Colour (lightAccent), 0.4f);
    if (reading.inTune)
        return juce::Colour (tunerGreen);
    return juce::Colour (tunerGreen).interpolatedWith (juce::Colour (orange), std::min (1.0f, std::abs (track.cents) / 25.0f));
}

bool TunerStrip::muteMarkLit() const
{
    return isMuted && isMuted() && (clock() / 500u) % 2u == 0u;
}

TunerStrip::Shown TunerStrip::shown() const
{
    Shown s;
    if (mode.showPoly)
    {
        s.face = Shown::stringRow;
        s.rows = stringRows();
        return s;
    }
    s.face = readout.strobeActive ? Shown::strobe : Shown::needle;
    s.reading = monoReading();
    if (s.reading.hasPitch)
    {
        s.centsText = centsText (s.reading.deviation);
        s.reading.deviation = 0.0; // drawn only as the text
        s.mark = markColour (s.reading);
    }
    if (s.face == Shown::needle)
        s.muteMark = muteMarkLit();
    else if (s.reading.hasPitch)
        for (size_t i = 0; i < readout.bands.size(); ++i)
        {
            const auto& band = readout.bands[i];
            s.bands[3 * i] = band.displayPhase;
            s.bands[3 * i + 1] = band.rate;
            s.bands[3 * i + 2] = band.level;
        }
    return s;
}

void TunerStrip::timerCallback()
{
    if (asked.changesTo (shown()))
        repaint();
}

void TunerStrip::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.setColour (juce::Colour (0xff111119u));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 9.0f);

    if (mode.showPoly)
    {
        tunerdraw::drawStringRow (g, stringRows(), style, { 14.0f, 5.0f, std::max (0.0f, w - 28.0f), std::max (0.0f, h - 10.0f) });
        return;
    }
    paintMono (g, w, h);
}

void TunerStrip::paintMono (juce::Graphics& g, float w, float h)
{
    const float W = std::max (0.0f, w - 28.0f);
    const float H = std::max (0.0f, h - 10.0f);
    const auto reading = monoReading();
    const bool hasPitch = reading.hasPitch;
    const int note = reading.note;
    const double deviation = reading.deviation;
    const int hum = reading.hum;
    const bool inTune = reading.inTune;

    const float L = std::min (W, 52.0f);
    const float R = std::min (W - L, 52.0f);
    const float x0 = 23.0f + L;
    const float M = std::max (0.0f, W - L - R - 18.0f);
    const auto small = stripFont (13.0f);
    const auto left = juce::Justification::centredLeft;

    if (hum != 0)
    {
        const float t = trackedTextWidth ("HUM", small, 0.05f);
        g.setColour (juce::Colour (textColour));
        drawTrackedText (g, "HUM", small, left, { 14.0f, 5.0f, t, H }, 0.05f);
        g.setColour (juce::Colour (dimText));
        g.setFont (small);
        g.drawText (juce::String (hum), juce::Rectangle<float> (14.0f + t + 3.0f, 5.0f, std::max (0.0f, L - t - 3.0f), H), left, false);
    }
    else if (hasPitch)
    {
        const auto big = stripFont (20.0f);
        const auto name = tunerdraw::noteName (note);
        const float t = trackedTextWidth (name, big, 0.05f);
        g.setColour (juce::Colour (inTune ? tunerGreen : textColour));
        drawTrackedText (g, name, big, left, { 14.0f, 5.0f, t, H }, 0.05f);
        g.setColour (juce::Colour (dimText));
        drawTrackedText (g, juce::String (reading.octave), small, left,
                         { 20.0f + t, 5.0f + 0.35f * H, std::max (0.0f, L - t - 6.0f), 0.65f * H }, 0.05f);
    }
    else
    {
        g.setColour (juce::Colour (dimmerText));
        g.fillRoundedRectangle (14.0f, 3.0f + 0.5f * H, 30.0f, 4.0f, 2.0f);
    }

    if (hasPitch)
    {
        const auto cents = centsText (deviation);
        auto colour = juce::Colour (dimText);
        if (hum != 0)
            colour = scaledAlpha (colour, 0.4f);
        g.setColour (colour);
        drawTrackedText (g, cents, small, juce::Justification::centredRight, { 14.0f + W - R, 5.0f, R, H }, 0.12f);
    }

    const auto mark = markColour (reading);

    if (readout.strobeActive)
    {
        tunerdraw::drawStrobeBands (g, readout, hasPitch, mark, withAlphaByte (accent, 0x29), withAlphaByte (lightAccent, 0x80),
                                    { x0, 5.0f, M, H }, 32.0f, 1.5f);
        return;
    }

    const float yc = 5.0f + H / 2.0f;
    const float xc = x0 + M / 2.0f;
    const juce::Rectangle<float> meter { x0, 5.0f, M, H };
    juce::ColourGradient wash (withAlphaByte (accent, 0x61), x0, yc, withAlphaByte (accent, 0x61), x0 + M, yc, false);
    wash.addColour (0.35, withAlphaByte (accent, 0));
    wash.addColour (0.65, withAlphaByte (accent, 0));
    g.setGradientFill (wash);
    g.fillRect (meter);
    juce::ColourGradient glow (withAlphaByte (tunerGreen, 0x3d), xc, yc, withAlphaByte (tunerGreen, 0), xc + 0.07f * M, yc, true);
    g.setGradientFill (glow);
    g.fillRect (meter);

    for (int c = -50; c <= 50; c += 5)
    {
        const float x = x0 + static_cast<float> (c + 50) * M / 100.0f - 0.5f;
        if (c == 0)
        {
            g.setColour (juce::Colour (lightAccent));
            g.fillRect (x, yc - (H - 4.0f) / 2.0f, 2.0f, H - 4.0f);
            continue;
        }
        const bool major = c % 25 == 0;
        const float tall = major ? 0.5f * H : 0.3f * H;
        g.setColour (withAlphaByte (orange, major ? 0xe6 : 0x80));
        g.fillRect (x, yc - tall / 2.0f, 1.0f, tall);
    }
    g.setColour (withAlphaByte (lightAccent, 0x40));
    g.fillRoundedRectangle (xc - 2.5f, 5.0f, 5.0f, H, 2.5f);

    if (hasPitch)
    {
        const float nx = x0 + reading.needle * M / 100.0f;
        const float t = 3.0f;
        g.setColour (scaledAlpha (mark, 0.18f));
        g.fillRoundedRectangle (nx - 5.0f, t - 2.0f, 10.0f, H + 8.0f, 5.0f);
        g.setColour (scaledAlpha (mark, 0.45f));
        g.fillRoundedRectangle (nx - 2.5f, t - 1.0f, 5.0f, H + 6.0f, 2.5f);
        g.setColour (mark);
        g.fillRoundedRectangle (nx - 1.25f, t, 2.5f, H + 4.0f, 1.25f);
    }

    if (muteMarkLit())
    {
        const float px = x0 + 4.0f, py = yc - 7.0f;
        juce::Path speaker;
        speaker.startNewSubPath (px, py + 4.9f);
        speaker.lineTo (px + 4.0f, py + 4.9f);
        speaker.lineTo (px + 8.8f, py);
        speaker.lineTo (px + 8.8f, py + 14.0f);
        speaker.lineTo (px + 4.0f, py + 9.1f);
        speaker.lineTo (px, py + 9.1f);
        speaker.closeSubPath();
        g.setColour (juce::Colour (orange));
        g.fillPath (speaker);
        g.drawLine (px + 10.88f, py + 4.2f, px + 16.0f, py + 9.8f, 1.5f);
        g.drawLine (px + 10.88f, py + 9.8f, px + 16.0f, py + 4.2f, 1.5f);
    }
}
} // namespace kestruneamp
