#include "CabinetBlock.h"

#include "EqSpectrumOverlay.h"
#include "OnFirstMenu.h"
#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"
#include "kit/OnScreen.h"
#include "processor/AmpProcessor.h"
#include "tables/Choices.h"

#include "cabir/CabIrChoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The cabinet block's wave view: the chosen response, the filter and trim parameters mirrored
// into it and its edits written back, the trim modes with their menu and caption, and the spectra
// of the cabinet stage's input and output behind the wave.
namespace kestruneamp
{
namespace
{
constexpr juce::uint32 orange = 0xffff8a3du;
constexpr int slopeDbPerOctave[] = { 6, 12, 18, 24, 48 };
constexpr double menuLengthsMs[] = { 25.0, 50.0, 100.0, 200.0, 500.0 };

bool sameLength (double a, double b) noexcept
{
    return std::abs (a - b) <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

int roundedIndex (float value) { return static_cast<int> (std::nearbyint (value)); }
} // namespace

//==============================================================================
void CabinetBlock::TrimCombo::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void CabinetBlock::TrimCombo::paint (juce::Graphics& g)
{
    if (! text)
        return;
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (juce::Colour (0xffa6a2bdu));
    drawTrackedText (g, text(), setFaceplateFont (loadFaceplateTypeface(), 12.0f), juce::Justification::centredLeft,
                     juce::Rectangle<float> (0.0f, 0.0f, std::max (w - 11.0f, 0.0f), h), 0.04f);
    juce::Path chevron;
    chevron.startNewSubPath (w - 12.0f, h / 2.0f - 1.0f);
    chevron.lineTo (w - 9.0f, h / 2.0f + 2.0f);
    chevron.lineTo (w - 6.0f, h / 2.0f - 1.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.2f));
}

//==============================================================================
float CabinetBlock::parameterValue (const char* parameterId, float fallback) const
{
    if (auto* parameter = processor.parameter (parameterId))
        return parameter->convertFrom0to1 (parameter->getValue());
    return fallback;
}

void CabinetBlock::connectWaveView()
{
    waveView.accent = juce::Colour (orange);
    waveView.envelopeColour = juce::Colour (0xff9778ffu);
    waveView.filterHandles = true;
    waveView.shortInfo = true;
    waveView.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    waveView.onHighPassMoved = [this] (bool, float hz) { writeParameter ("cab_hpf_hz", hz); };
    waveView.onLowPassMoved = [this] (bool, float hz) { writeParameter ("cab_lpf_hz", hz); };
    waveView.onTrimMoved = [this] (float fraction) { writeParameter ("cab_trim", fraction); };
    waveView.onTrimMenu = [this] { showTrimMenu(); };
    const auto slopeStepper = [this] (const char* parameterId) {
        return [this, parameterId] (int d) {
            const int n = choices::slopes.size();
            const int current = roundedIndex (parameterValue (parameterId, 0.0f));
            writeParameter (parameterId, static_cast<float> (std::clamp (current + d, 0, std::max (n - 1, 0))));
        };
    };
    waveView.onHighPassSlopeStep = slopeStepper ("cab_hpf_slope");
    waveView.onLowPassSlopeStep = slopeStepper ("cab_lpf_slope");
    waveView.overlayPainter = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintSpectra (g, area); };
    addAndMakeVisible (waveView);
}

void CabinetBlock::pictureMenuIsBlockMenu()
{
    waveView.onTrimMenu = [this] {
        if (onMenu)
            onMenu();
        else
            showTrimMenu();
    };
}

void CabinetBlock::attachWaveParameter (const char* parameterId)
{
    if (auto* parameter = processor.parameter (parameterId))
        waveAttachments.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { syncWaveView(); }));
}

void CabinetBlock::loadWaveView (const CabIrChoice& choice)
{
    if (choice.embedded != nullptr)
    {
        waveView.loadImpulseResponse (choice.embedded->getData(), choice.embedded->getSize());
        return;
    }
    const auto& factory = device::IrLibrary::factoryIr (processor.getProduct().name, processor.getProduct().chainKind,
                                                        choice.factoryIndex);
    waveView.loadImpulseResponse (factory.data, factory.data != nullptr ? static_cast<std::size_t> (factory.size) : 0);
}

double CabinetBlock::trimWindow (double fraction) const
{
    const double length = waveView.lengthMs;
    const double window = std::min (std::max (2.0 * fraction * length, 20.0), length);
    return window >= length ? 0.0 : window;
}

//==============================================================================
void CabinetBlock::syncWaveView()
{
    auto& v = waveView;
    v.hpfOn = parameterValue ("cab_hpf_on", 0.0f) > 0.5f;
    v.hpfHz = parameterValue ("cab_hpf_hz", 80.0f);
    v.hpfLowest = 0.0f;
    v.hpfHighest = 1000.0f;
    v.lpfOn = parameterValue ("cab_lpf_on", 0.0f) > 0.5f;
    v.lpfHz = parameterValue ("cab_lpf_hz", 7000.0f);
    v.lpfLowest = 1200.0f;
    v.lpfHighest = 20000.0f;
    v.hpfSlope = slopeDbPerOctave[std::clamp (roundedIndex (parameterValue ("cab_hpf_slope", 1.0f)), 0, 4)];
    v.lpfSlope = slopeDbPerOctave[std::clamp (roundedIndex (parameterValue ("cab_lpf_slope", 1.0f)), 0, 4)];

    const double length = v.lengthMs;
    const float trim = parameterValue ("cab_trim", 1.0f);
    const bool trimOn = parameterValue ("cab_trim_on", 0.0f) > 0.5f;
    const float lowest = length > 0.0 ? static_cast<float> (std::max (0.0001, 2.0 / length)) : 0.001f;
    v.trimFraction = std::clamp (trim, lowest, 1.0f);

    // The trim mode follows the parameters unless the menu is setting them.
    if (! trimBusy)
    {
        if (! trimOn)
            trimMode = 0;
        else if (length > 0.0 && choiceSignature.upToFirstOccurrenceOf ("|", false, false) == currentChoiceKey() && trimMode != 2)
        {
            double kept = trim * length;
            if (trimMode != 1 || std::abs (kept - std::min (length, trimMs)) >= 1.0)
            {
                for (const double mark : menuLengthsMs)
                    if (std::abs (kept - mark) <= 1.0)
                    {
                        kept = mark;
                        break;
                    }
                trimMode = 1;
                trimMs = kept;
            }
        }
    }

    if (length > 0.0)
    {
        if (trimOn && ! lastTrimOn && ! trimBusy)
            waveView.glideTo (trimWindow (v.trimFraction));
        lastTrimOn = trimOn;
    }

    if (trimOn && ! v.trimOn && v.targetWindowMs > 0.0 && length > 0.0)
    {
        const auto w = static_cast<float> (std::min (v.targetWindowMs, length) / length);
        if (v.trimFraction > w + 0.0001f)
        {
            v.trimFraction = std::clamp (w, lowest, 1.0f);
            if (v.onTrimMoved)
                v.onTrimMoved (v.trimFraction);
        }
    }

    v.trimOn = trimOn;
    v.manualTrim = trimMode == 2;
    v.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    v.repaint();
    trimCombo.repaint();
}

void CabinetBlock::showTrimMenu()
{
    const double length = waveView.lengthMs;
    const auto isLength = [this] (double ms) { return trimMode == 1 && sameLength (trimMs, ms); };

    juce::PopupMenu menu;
    menu.addSectionHeader ("TRIM");
    menu.addItem (1, "OFF", true, trimMode == 0);
    menu.addItem (7, "MANUAL", true, trimMode == 2);
    menu.addSeparator();
    const char* const texts[] = { "25 MS", "50 MS - DRY", "100 MS", "200 MS - WET", "500 MS" };
    for (int i = 0; i < 5; ++i)
        menu.addItem (2 + i, texts[i], 0.9 * length > menuLengthsMs[i], isLength (menuLengthsMs[i]));
    menu.addSeparator();
    menu.addItem (10, juce::String::fromUTF8 ("\xc3\x98 INVERT PHASE"), true, switchRows[2].zone.on);

    juce::WeakReference<CabinetBlock> weak (this);
    onfirst::show (menu, this, juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> {}.withPosition (juce::Desktop::getMousePosition()).withSize (1, 1)),
                   [weak] (int id) {
                       if (auto* block = weak.get())
                           block->trimMenuChosen (id);
                   });
}

void CabinetBlock::trimMenuChosen (int id)
{
    if (id <= 0)
        return;
    if (id == 10)
    {
        switchRows[2].zone.toggle();
        return;
    }
    if (id > 7)
        return;

    const bool wasBusy = trimBusy;
    trimBusy = true;
    const double length = waveView.lengthMs;
    if (id == 7)
    {
        trimMode = 2;
        if (length > 0.0)
            waveView.glideTo (trimWindow (waveView.trimFraction));
        writeParameter ("cab_trim_on", 1.0f);
    }
    else if (id == 1)
    {
        trimMode = 0;
        waveView.setViewWindow (0.0);
        writeParameter ("cab_trim_on", 0.0f);
    }
    else
    {
        trimMode = 1;
        trimMs = menuLengthsMs[id - 2];
        if (length > 0.0)
        {
            const auto fraction = static_cast<float> (std::clamp (trimMs / length, 0.001, 1.0));
            writeParameter ("cab_trim", fraction);
            waveView.glideTo (trimWindow (fraction));
        }
        writeParameter ("cab_trim_on", 1.0f);
    }
    trimBusy = wasBusy;
    syncWaveView();
}

//==============================================================================
void CabinetBlock::updateSpectra()
{
    if (! showsOnScreen (waveView))
        return;
    auto& taps = processor.renderChain().published().spectrumTaps;
    inputSpectrum.tick (taps[RenderChain::cabInTap], 11);
    outputSpectrum.tick (taps[RenderChain::cabOutTap], 11);
    if (askedSpectra.changesTo (shownSpectra (inputSpectrum, outputSpectrum, showSpectra, std::max (processor.getSampleRate(), 8000.0))))
        waveView.repaint();
}

void CabinetBlock::paintSpectra (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (showSpectra != nullptr && ! showSpectra->load())
        return;
    const double rate = std::max (processor.getSampleRate(), 8000.0);
    drawEqSpectrum (g, area, inputSpectrum, rate, juce::Colour (0xff7f93b5u), 0.14f, 0.3f, 12.0);
    drawEqSpectrum (g, area, outputSpectrum, rate, juce::Colour (orange), 0.18f, 0.55f, 12.0);
}
} // namespace kestruneamp
