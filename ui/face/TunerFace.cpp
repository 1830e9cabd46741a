#include "TunerFace.h"

#include "FaceDrawing.h"
#include "FaceLayout.h"
#include "analysis/TunerAnalysis.h"
#include "analysis/TunerModeState.h"
#include "analysis/TunerReadout.h"
#include "analysis/TunerTrack.h"
#include "chrome/AppFont.h"
#include "kit/EvenRounding.h"
#include "kit/LetteringWitness.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
namespace
{
juce::Font tunerFont()
{
    return appFont (textHeight13);
}

// The state word's box: 64 units, or as wide as the widest state word ("MUTE" in our typeface) and
// a gap of half the lettering's height, so that the note never runs into the word.
float stateWordWidth (const juce::Font& font)
{
    float widest = 0.0f;
    for (const char* word : { "ON", "MUTE", "OFF" })
        widest = std::max (widest, wendmark::appkit::textWidth (font, word));
    return std::max (64.0f, widest + 0.5f * font.getHeight());
}
} // namespace

TunerFace::TunerFace (const TunerTrack& t, const TunerReadout& r, const TunerAnalysis& a, const TunerModeState& m)
    : track (&t), readout (&r), analysis (&a), mode (&m)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

TunerFace::~TunerFace()
{
    stopTimer();
}

tunerdraw::Style TunerFace::style()
{
    tunerdraw::Style s;
    s.font = tunerFont();
    s.textColour = note;
    s.dimColour = theme::lilac.withAlpha (static_cast<juce::uint8> (0x59));
    s.inTuneColour = inTune;
    s.farColour = theme::orange;
    s.fullScaleCents = 25.0f;
    s.markerWidth = 4.0f;
    return s;
}

TunerFace::Reading TunerFace::reading() const
{
    Reading r;
    const auto f = track->pitchHz;
    const auto reference = track->referenceHz > 0.0f ? track->referenceHz : 440.0f;
    r.lit = on && f > 0.0f;
    if (readout->strobeActive && readout->note >= 0)
        r.note = readout->note;
    else if (f > 0.0f)
        r.note = roundHalfEven (12.0 * std::log2 (static_cast<double> (f) / static_cast<double> (reference)) + 69.0);
    r.noteText = tunerdraw::noteName (r.note) + juce::String (r.note / 12 - 1);
    r.cents = juce::jlimit (-50.0f, 50.0f, track->cents);
    if (std::isnan (r.cents))
        r.cents = 0.0f;
    r.inTune = f > 0.0f && std::abs (track->cents) <= 2.5f;
    if (on && f > 0.0f && track->humMainsHz != 0)
        r.humLabel = "HUM " + juce::String (track->humMainsHz);
    r.stateWord = ! on ? "OFF" : muted ? "MUTE"
                                       : "ON";
    r.stateColour = on ? theme::orange : theme::violet;

    const auto indicator = r.inTune ? inTune : inTune.interpolatedWith (theme::orange, std::min (std::abs (track->cents) / 25.0f, 1.0f));
    const auto hum = r.humLabel.isNotEmpty();
    r.needleColour = hum ? scaledAlpha (indicator, 0.4f) : indicator;
    r.strobeColour = hum ? theme::lilac.withAlpha (static_cast<juce::uint8> (0x66)) : indicator;
    return r;
}

tunerdraw::StringRows TunerFace::stringRows() const
{
    auto rows = tunerdraw::stringRowsFrom (*analysis);
    if (! on)
        for (auto& row : rows.rows)
            row = { row.note, 0, 0.0f, false, false };
    return rows;
}

TunerFace::Shown TunerFace::shown() const
{
    Shown s;
    const auto r = reading();
    s.stateWord = r.stateWord;
    s.stateColour = r.stateColour;
    s.poly = mode->showPoly;
    if (s.poly)
    {
        const auto rows = stringRows();
        s.rows = rows.count;
        for (size_t i = 0; i < rows.rows.size(); ++i)
        {
            const auto& row = rows.rows[i];
            s.notes[i] = row.note;
            s.states[i] = row.state;
            s.rowCents[i] = row.cents;
            s.rowInTune[i] = row.inTune;
            s.rowSharp[i] = row.sharp;
        }
        return s;
    }
    s.humLabel = r.humLabel;
    s.strobe = readout->strobeActive;
    s.lit = r.lit;
    if (! r.lit)
        return s;
    s.noteText = r.noteText;
    s.inTune = r.inTune;
    if (! s.strobe)
    {
        s.cents = r.cents;
        s.indicator = r.needleColour;
        return s;
    }
    s.indicator = r.strobeColour;
    for (size_t i = 0; i < readout->bands.size(); ++i)
    {
        const auto& band = readout->bands[i];
        s.bands[3 * i] = band.displayPhase;
        s.bands[3 * i + 1] = band.rate;
        s.bands[3 * i + 2] = band.level;
    }
    return s;
}

void TunerFace::timerCallback()
{
    auto now = shown();
    if (asked && *asked == now)
        return;
    asked = std::move (now);
    repaint();
}

void TunerFace::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto W = std::max (w - 20.0f, 0.0f);
    const auto H = std::max (h - 2.0f, 0.0f);
    const auto font = tunerFont();
    static const float stateWidth = stateWordWidth (font);
    const auto sw = std::min (W, stateWidth);
    const auto r = reading();
    const auto left = juce::Justification::centredLeft;

    g.setFont (font);
    g.setColour (r.stateColour);
    witnessText (g, r.stateWord, font, juce::Rectangle<float> (10.0f, 1.0f, sw, H), left);
    g.drawText (r.stateWord, juce::Rectangle<float> (10.0f, 1.0f, sw, H), left, false);

    if (mode->showPoly)
    {
        const auto gap = std::min (W - sw, 6.0f);
        tunerdraw::drawStringRow (g, stringRows(), style(), { 10.0f + sw + gap, 1.0f, W - sw - gap, H });
        return;
    }

    const auto x1 = 10.0f + sw;
    const auto hum = r.humLabel.isNotEmpty();
    const auto nw = hum ? std::min (W - sw, std::max (wendmark::appkit::textWidth (font, r.humLabel) + 4.0f, 54.0f))
                        : std::min (W - sw, 54.0f);
    if (hum)
    {
        g.setColour (note);
        witnessText (g, r.humLabel, font, juce::Rectangle<float> (x1, 1.0f, nw, H), left);
        g.drawText (r.humLabel, juce::Rectangle<float> (x1, 1.0f, nw, H), left, false);
    }
    else if (r.lit)
    {
        g.setColour (r.inTune ? inTune : note);
        witnessText (g, r.noteText, font, juce::Rectangle<float> (x1, 1.0f, nw, H), left);
        g.drawText (r.noteText, juce::Rectangle<float> (x1, 1.0f, nw, H), left, false);
    }
    else
    {
        g.setColour (theme::lilac.withAlpha (static_cast<juce::uint8> (0x59)));
        g.fillRoundedRectangle (x1 + 3.0f, 1.0f + H / 2.0f - 1.5f, 18.0f, 3.0f, 1.5f);
    }

    const auto gap = std::min (W - sw - nw, 6.0f);
    const auto x2 = x1 + nw + gap;
    const auto mw = W - sw - nw - gap;

    if (readout->strobeActive)
    {
        tunerdraw::drawStrobeBands (g, *readout, r.lit, r.strobeColour, theme::violet.withAlpha (static_cast<juce::uint8> (0x29)),
                                    theme::lilac.withAlpha (static_cast<juce::uint8> (0x80)),
                                    { x2, 3.0f, mw, std::max (H - 4.0f, 0.0f) }, 32.0f, 1.5f);
        return;
    }

    const auto cy = 1.0f + H / 2.0f;
    for (int c = -50; c <= 50; c += 5)
    {
        const auto major = c % 25 == 0;
        const auto tickHeight = (major ? 0.8f : 0.4f) * H;
        g.setColour ((c == 0 ? theme::orange : theme::violet).withAlpha (static_cast<juce::uint8> (major ? 0xe6 : 0x66)));
        g.fillRect (x2 + mw * static_cast<float> (c + 50) / 100.0f - 0.75f, cy - tickHeight / 2.0f, 1.5f, tickHeight);
    }
    if (r.lit)
    {
        juce::Path needle;
        needle.addRoundedRectangle (x2 + mw * (r.cents + 50.0f) / 100.0f - 1.5f, 1.0f, 3.0f, H, 1.5f);
        glowAround (g, needle, r.needleColour, 5);
        g.setColour (r.needleColour);
        g.fillPath (needle);
    }
}
} // namespace kestruneamp::face
