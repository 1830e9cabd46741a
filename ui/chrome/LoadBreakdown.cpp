#include "LoadBreakdown.h"

#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/TrackedText.h"
#include "processor/AmpProcessor.h"
#include "processor/BlockTable.h"
#include "tables/Choices.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr int rowHeight = 22;
constexpr juce::uint32 orange = 0xffff8a3d;
constexpr juce::uint32 accent = 0xff9778ff;
constexpr juce::uint32 mutedAccent = 0x3d9778ff;
constexpr juce::uint32 faintAccent = 0x1f9778ff;

const LoadReport& loadOf (const AmpProcessor& processor)
{
    return processor.renderChain().published().load;
}

// The on parameter of the block a stage row is tied to; null for TOTAL and OUT.
const char* onParameterOf (int slot)
{
    switch (slot)
    {
        case ampEqSlot: return blockTable[BlockRow::amp].onParameter;
        case totalSlot:
        case outSlot: return nullptr;
        default: break;
    }
    for (const auto& row : blockTable)
        if (row.stageSlot == slot)
            return row.onParameter;
    return nullptr;
}

// Whether a stage row's label is lit: TOTAL and OUT always, the others while their block is on.
bool slotLit (const AmpProcessor& processor, int slot)
{
    if (const auto* id = onParameterOf (slot))
        if (const auto* on = processor.parameters().getRawParameterValue (id))
            return on->load() > 0.5f;
    return true;
}

// The text right-aligned (or left-aligned) in a field of the width, never cut.
juce::String field (const juce::String& text, int width, bool right)
{
    const auto fill = juce::String::repeatedString (" ", juce::jmax (0, width - text.length()));
    return right ? fill + text : text + fill;
}

juce::String percentText (float value, int decimals)
{
    return fixedText (static_cast<double> (value), decimals) + "%";
}
} // namespace

LoadBreakdown::LoadBreakdown (AmpProcessor& processorToUse)
    : processor (processorToUse),
      typeface (loadFaceplateTypeface())
{
    int rows = 0;
    for (const bool shown : rowsOf (processor))
        rows += shown ? 1 : 0;
    setSize (360, rowHeight * rows + 164);
    startTimerHz (15);
}

LoadBreakdown::~LoadBreakdown()
{
    stopTimer();
}

std::array<bool, numStageSlots> LoadBreakdown::rowsOf (const AmpProcessor& processor)
{
    const auto& product = processor.getProduct();
    const bool bass = product.chainKind == 1;
    std::array<bool, numStageSlots> rows {};
    rows.fill (true);
    rows[compSlot] = bass || product.guitarCompressor;
    rows[octaveSlot] = bass;
    rows[envelopeSlot] = bass;
    rows[driveSlot] = ! bass && product.guitarDrive;
    rows[chorusSlot] = bass;
    return rows;
}

juce::String LoadBreakdown::stageLabel (const AmpProcessor& processor, int slot)
{
    juce::String label (stageNames[static_cast<size_t> (slot)][0]);
    if ((slot == chorusSlot || slot == cabSlot || slot == limitSlot) && processor.renderChain().preparation().workChannels == 2)
        label << " x2";
    return label;
}

juce::String LoadBreakdown::reportText (const AmpProcessor& processor)
{
    const auto& load = loadOf (processor);
    const auto& modes = choices::stereoModes;
    const auto* mode = processor.parameters().getRawParameterValue ("stereo_mode");
    const auto modeIndex = juce::jlimit (0, modes.size() - 1, mode != nullptr ? juce::roundToInt (mode->load()) : 0);

    juce::String text;
    text << juce::String::fromUTF8 (processor.getProduct().name) << " DSP report  |  " << fixedText (processor.getSampleRate() / 1000.0, 1)
         << " kHz  |  block " << processor.getBlockSize() << "  |  " << modes[modeIndex] << "\n";
    text << field ("STAGE", 8, false) << " " << field ("MEAN", 8, true) << " " << field ("WORST", 8, true) << "\n";

    const auto rows = rowsOf (processor);
    for (int slot = 0; slot < numStageSlots; ++slot)
        if (rows[static_cast<size_t> (slot)])
            text << field (stageLabel (processor, slot), 8, false) << " " << field (fixedText (load.mean (slot), 1), 7, true) << "% "
                 << field (fixedText (load.worst (slot), 0), 7, true) << "%\n";

    text << "OVERRUNS " << load.overruns() << "\n";
    return text;
}

void LoadBreakdown::drawPill (juce::Graphics& g, const juce::Font& font, int x, int y, const juce::String& text, bool highlighted,
                              juce::Colour secondary)
{
    const auto tone = highlighted ? juce::Colour (orange) : juce::Colour (mutedAccent);
    g.setColour (juce::Colour (0xff111119));
    g.fillRoundedRectangle (juce::Rectangle<float> (static_cast<float> (x), static_cast<float> (y), 78.0f, 24.0f), 12.0f);
    g.setColour (tone);
    g.drawRoundedRectangle (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f, 77.0f, 23.0f, 12.0f, 1.0f);
    g.setColour (highlighted ? juce::Colour (orange) : secondary);
    drawTrackedText (g, text, font, juce::Justification::centred, juce::Rectangle<int> (x, y, 78, 24).toFloat(), 0.1f);
}

void LoadBreakdown::paint (juce::Graphics& g)
{
    if (detached)
        return;

    const auto& load = loadOf (processor);
    const auto font = setFaceplateFont (typeface, 13.0f);
    const int W = getWidth(), H = getHeight();
    const int cw = juce::jmax (W - 24, 0), ch = juce::jmax (H - 8, 0);
    const auto area = [] (int x, int y, int w, int h) { return juce::Rectangle<int> (x, y, w, h).toFloat(); };
    const auto leftCentred = juce::Justification::centredLeft;
    const auto rightCentred = juce::Justification::centredRight;

    // Header.
    const int hh = juce::jmin (ch, 24);
    g.setColour (textColour);
    drawTrackedText (g, "DSP LOAD", font, leftCentred, area (12, 4, cw, hh), 0.1f);
    g.setColour (secondaryColour);
    drawTrackedText (g, "MEAN / WORST", font, rightCentred, area (12, 4, cw, hh), 0.08f);

    // History of the total load, oldest at the left; full height is 250 %, the line 100 %.
    const int y0 = hh + 4;
    const int gh = juce::jmin (ch - hh, 64);
    g.setColour (juce::Colour (0xff050509));
    g.fillRoundedRectangle (area (12, y0, cw, gh), 3.0f);
    g.setColour (juce::Colour (mutedAccent));
    g.fillRect (area (12, y0, cw, 0).withY (static_cast<float> (y0) + 0.6f * static_cast<float> (gh)).withHeight (1.0f));
    const auto head = load.historyHead();
    const float columnWidth = static_cast<float> (cw) / static_cast<float> (LoadReport::historySize);
    for (int i = 0; i < LoadReport::historySize; ++i)
    {
        const auto value = load.history ((head + 1 + i) % LoadReport::historySize);
        if (! (value > 0.01f))
            continue;
        const auto h = juce::jmin (value / 250.0f, 1.0f) * static_cast<float> (gh);
        g.setColour (value > 100.0f ? juce::Colour (orange) : juce::Colour (accent).withAlpha (static_cast<juce::uint8> (0xbf)));
        g.fillRect (12.0f + static_cast<float> (i) * columnWidth, static_cast<float> (y0 + gh) - h, juce::jmax (columnWidth, 1.0f), h);
    }

    // One row per stage.
    int y = y0 + gh;
    int rest = juce::jmax (H - y, 0);
    const int gap = juce::jmin (rest, 6);
    y += gap;
    rest -= gap;
    const auto rows = rowsOf (processor);
    for (int slot = 0; slot < numStageSlots; ++slot)
    {
        if (! rows[static_cast<size_t> (slot)])
            continue;
        const int rh = juce::jmin (rest, rowHeight);
        const auto mean = load.mean (slot), worst = load.worst (slot);

        const auto labelColour = slot == totalSlot ? textColour : slotLit (processor, slot) ? secondaryColour
                                                                                            : dimColour;

        const int lw = juce::jmin (cw, 96);
        g.setColour (labelColour);
        drawTrackedText (g, stageLabel (processor, slot), font, leftCentred, area (12, y, lw, rh), 0.08f);

        const int ww = juce::jmin (cw - lw, 58);
        g.setColour (worst > 100.0f ? juce::Colour (orange) : dimColour);
        drawTrackedText (g, percentText (worst, 0), font, rightCentred, area (12 + cw - ww, y, ww, rh), 0.06f);

        const int mw = juce::jmin (cw - lw - ww, 52);
        g.setColour (mean > 50.0f ? juce::Colour (orange) : labelColour);
        drawTrackedText (g, percentText (mean, 1), font, rightCentred, area (12 + cw - ww - mw, y, mw, rh), 0.06f);

        const int bw = juce::jmax (cw - lw - ww - mw - 12, 0);
        const auto bar = area (12 + lw + 6, y + 7, bw, juce::jmax (rh - 14, 0));
        g.setColour (juce::Colour (faintAccent));
        g.fillRoundedRectangle (bar, 2.0f);
        g.setColour (slot == totalSlot ? juce::Colour (accent) : juce::Colour (orange).withAlpha (static_cast<juce::uint8> (0xcc)));
        g.fillRoundedRectangle (bar.withWidth (juce::jlimit (0.0f, 1.0f, mean / 100.0f) * static_cast<float> (bw)), 2.0f);

        y += rh;
        rest -= rh;
    }

    const auto overruns = load.overruns();
    g.setColour (overruns != 0 ? juce::Colour (orange) : secondaryColour);
    drawTrackedText (g, "OVERRUNS  " + juce::String (overruns) + (overruns != 0 ? "  = AUDIBLE DROPS" : ""), font, leftCentred,
                     area (12, y, cw, juce::jmin (rest, 26)), 0.08f);

    drawPill (g, font, 12, H - 32, "RESET", false, secondaryColour);
    drawPill (g, font, 98, H - 32, copiedCountdown > 0 ? "COPIED" : "COPY", copiedCountdown > 0, secondaryColour);
}

void LoadBreakdown::mouseDown (const juce::MouseEvent& event)
{
    if (detached)
        return;

    const auto x = event.x, y = event.y, H = getHeight();
    if (y < H - 32 || y >= H - 8)
        return;

    if (x >= 12 && x < 90)
    {
        processor.renderChain().published().load.resetBreakdown();
        repaint();
    }
    else if (x >= 98 && x < 176)
    {
        juce::SystemClipboard::copyTextToClipboard (reportText (processor));
        copiedCountdown = 24;
        repaint();
    }
}

void LoadBreakdown::timerCallback()
{
    if (detached)
        return;
    if (copiedCountdown > 0)
        --copiedCountdown;
    if (asked.changesTo (shown()))
        repaint();
}

LoadBreakdown::Shown LoadBreakdown::shown() const
{
    const auto& load = loadOf (processor);
    Shown s;
    for (int slot = 0; slot < numStageSlots; ++slot)
    {
        const auto i = static_cast<size_t> (slot);
        s.means[i] = load.mean (slot);
        s.worsts[i] = load.worst (slot);
        s.lit[i] = slotLit (processor, slot);
    }
    for (int i = 0; i < LoadReport::historySize; ++i)
        s.history[static_cast<size_t> (i)] = load.history (i);
    s.overruns = load.overruns();
    s.head = load.historyHead();
    s.workChannels = processor.renderChain().preparation().workChannels;
    s.copied = copiedCountdown > 0;
    return s;
}
} // namespace kestruneamp
