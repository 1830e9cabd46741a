#pragma once

#include "CircuitSymbols.h"
#include "NightPanel.h"
#include "ToneAnalyser.h"
#include "ToneView.h"
#include "kit/AskedPicture.h"
#include "kit/LiveSpectrum.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace kestruneamp
{
class AmpScopeFeed;

// The AMP block's picture: what the captured amplifier does to the bass signal, drawn from the amp
// scope feed the audio thread fills without locks. Each scope keeps one picture mode for its life:
// SHAPE (the last stretch of input and output, triggered on a rising zero crossing), ENVELOPE
// (their peak envelopes in dB), TRANSFER (output against input) and WAVE (a scrolling three-second
// level history); EQ draws only the frame, the panel's curve covering it. Its own 60 Hz timer,
// running while a scope of the feed's pictures is visible, repaints it when what it shows has
// changed (the feed written, the TONE spectra moved); DEVICE, PHOTO and EQ change only when the
// panel hands over a plate, which repaints them. Message thread only; the feed is read through
// its atomic accessors.
class DeviceScope : public juce::Component, private juce::Timer
{
public:
    enum Mode
    {
        shape = 0,
        envelope = 1,
        transfer = 2,
        tone = 3,
        wave = 4,
        device = 5,
        photo = 6,
        eq = 7
    };

    static constexpr int windowSize = 2048;

    // The shown stretch of SHAPE: samples [start, end) at the scale that brings the peak to 92 %.
    struct ShapeTrace
    {
        int start = 0, end = 0;
        float scale = 1.0f;
    };

    DeviceScope (AmpScopeFeed& feed, std::function<double (double)> response);
    ~DeviceScope() override;

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void tick() { timerCallback(); }

    // Copies the feed's transfer ring oldest first and levels the output to the input's energy;
    // false (window unchanged) before anything was written or when a write overlapped the copy.
    bool takeWindow();
    const std::array<float, windowSize>& dryWindow() const noexcept { return dry; }
    const std::array<float, windowSize>& wetWindow() const noexcept { return wet; }
    bool hasWindow() const noexcept { return windowValid; }

    static ShapeTrace shapeTrace (const std::array<float, windowSize>& dry, const std::array<float, windowSize>& wet);

    int mode = shape;
    bool half = false;
    std::function<double (double)> response;
    // How often `response` has changed, for the TONE view's curve; null when it never does.
    std::function<int()> responseChanges;

    // TONE: the block's first spectrum tap (not owned; null for none), the order its frames are
    // wanted at (11 live spectrum, 14 tone analyser), the rate their bins stand for and the
    // product's show-spectra flag (null: shown). Written by the owner, message thread.
    LiveSpectrum::Tap* tap = nullptr;
    int wantedOrder = 11;
    double sampleRate = 48000.0;
    const std::atomic<bool>* showSpectra = nullptr;
    LiveSpectrum spectrum;
    ToneAnalyser toneAnalyser;
    ToneView toneView;

    // DEVICE and PHOTO: the device plate the panel hands over (message thread). The panel's
    // scopes share one photo image; each keeps its own rescaled copy.
    std::vector<CircuitPart> circuit;
    juce::StringArray headingLines, factLines;
    juce::Image photoImage;

    static constexpr int maxSymbols = 12;

    // Whether DEVICE takes its full layout at the size: photo and plate together, or without a
    // photo the full plate (at least 200 px high).
    bool showsPhotoToo (float w, float h) const;
    // The width of the symbol column beside the photo; 0 without circuit entries.
    float symbolColumnWidth (float w, float h) const;
    // The heading lines, then an empty line and the fact lines when there are any.
    juce::StringArray plateLines() const;
    // The symbols drawn: the counts of the entries of a known kind, 12 at most.
    int symbolCount() const;
    // The symbols and lines: compact, a row of small symbols over the heading lines; full, a row of
    // symbols over all plate lines, centred in the box.
    void drawPlate (juce::Graphics& g, bool compact, juce::Rectangle<float> box);
    // The photo fitted into the box, from a copy rescaled to the pixels it covers when the photo
    // is larger; a smaller photo is drawn as it is.
    void drawPhoto (juce::Graphics& g, juce::Rectangle<float> box);
    // The lines centred row by row: the first in lilac white at 15 px, the others in grey lavender
    // at 12 px, each shrunk to the width but never below 11 (first) or 9 px (others).
    static void drawLines (juce::Graphics& g, const juce::StringArray& lines, juce::Rectangle<float> box);
    // The height a line takes: `height`, or less for a line wider than `width`, never below `minimum`.
    static float fittedHeight (const juce::String& text, float height, float tracking, float minimum, float width);

    // What a paint draws from its sources: the mode, the feed's counters in the modes that draw
    // the feed, and in TONE the spectra, the rate, the response and which spectrum shows.
    struct Shown
    {
        int mode = shape;
        bool half = false;
        std::int32_t transfers = 0, bins = 0, binsInUse = 0, binLength = 0, binFill = 0;
        std::optional<std::uint32_t> spectrum;
        std::uint32_t analyser = 0;
        bool tapShown = false;
        int wantedOrder = 0, responseChanges = 0;
        double sampleRate = 0.0;

        bool operator== (const Shown&) const = default;
    };
    Shown shown() const;

    // The symbol slots the last paint filled, for checking layouts.
    int drawnSymbols() const noexcept { return symbolsDrawn; }
    juce::Rectangle<float> drawnSymbolSlot (int i) const noexcept { return symbolSlots[static_cast<std::size_t> (i)]; }
    // The size of the rescaled photo copy; empty while the photo is drawn as it is.
    juce::Rectangle<int> scaledPhotoBounds() const { return scaledPhoto.getBounds(); }

private:
    void timerCallback() override;
    void paintShape (juce::Graphics&, juce::Rectangle<float> inner);
    void paintEnvelope (juce::Graphics&, juce::Rectangle<float> inner);
    void paintTransfer (juce::Graphics&, juce::Rectangle<float> inner);
    void paintWave (juce::Graphics&, juce::Rectangle<float> inner);
    // TONE's hand-off: a waiting frame of the wanted order is analysed; anything else decays.
    void tickTone();
    bool shownOnScreen() const;
    void paintDevice (juce::Graphics&, juce::Rectangle<float> inner);
    // Draws the symbols one after another from `start` in a row or a column, each in a slot `size`
    // long and `across` wide, the slots cut at `limit` along the way.
    void drawSymbols (juce::Graphics& g, juce::Point<float> start, bool row, float size, float across, float limit);
    float blockHeight (float allowance, int lines) const;
    void paintLevelGrid (juce::Graphics&, juce::Rectangle<float> band, bool labelled);

    AmpScopeFeed& feed;
    std::array<float, windowSize> dry {}, wet {};
    bool windowValid = false;
    std::array<std::array<float, 4>, 4096> columns {}; // dry min, dry max, wet min, wet max
    nightpanel::PanelGround ground;
    juce::Image scaledPhoto, scaledFrom; // the rescaled copy and the photo it was made from
    std::array<juce::Rectangle<float>, maxSymbols> symbolSlots {};
    int symbolsDrawn = 0;
    AskedPicture<Shown> asked;
};
} // namespace kestruneamp
