#include "ReverbBlock.h"

#include "EffectBlockParts.h"
#include "EqSpectrumOverlay.h"
#include "kit/FaceplateTypeface.h"
#include "kit/PlaceItems.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"
#include "kit/OnScreen.h"
#include "processor/AmpProcessor.h"
#include "processor/ParameterDefaults.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr int resetItem = 1;
constexpr float toneHz = 120.0f; // the reverb's own default tone: the block never sets it
const float logSpan = std::log (1000.0f);
} // namespace

//==============================================================================
void ReverbBlock::SpectraView::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
    {
        if (onMenu)
            onMenu();
        return;
    }
    dragging = gripTest && gripTest (e.position);
    if (! dragging)
        return;
    repaint(); // the marker thickens while held
    if (onDrag)
        onDrag (e.position.x, 0);
}

void ReverbBlock::SpectraView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging && onDrag)
        onDrag (e.position.x, 1);
}

void ReverbBlock::SpectraView::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    if (onDrag)
        onDrag (e.position.x, 2);
    dragging = false;
    repaint();
}

void ReverbBlock::SpectraView::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g, getLocalBounds().toFloat());
}

//==============================================================================
ReverbBlock::ReverbBlock (AmpProcessor& p)
    : BlockFrame ("Reverb", 1),
      processor (p),
      mix ("Mix", theme::violet, 0),
      decay ("Decay", theme::violet, 0),
      pre ("Pre", theme::violet, 0),
      lowCut ("Low cut", theme::violet, 0),
      showSpectra (showSpectraFlag (p.getProduct()))
{
    tail.reserve (tailSegments);
    startTimerHz (30);
    for (juce::Component* child : { static_cast<juce::Component*> (&selector), static_cast<juce::Component*> (&picture),
                                    static_cast<juce::Component*> (&mix), static_cast<juce::Component*> (&decay),
                                    static_cast<juce::Component*> (&pre), static_cast<juce::Component*> (&lowCut) })
        addAndMakeVisible (child);
    if (auto* on = p.parameter ("reverb_on"))
        attachPower (*on);
    showTitle = false;

    std::vector<VoicingSelector::Item> items;
    if (auto* type = dynamic_cast<juce::AudioParameterChoice*> (p.parameter ("reverb_type")))
        for (const auto& text : type->choices)
            items.push_back ({ text });
    selector.setItems (std::move (items));
    selector.fontHeight = 16.0f;
    selector.tracking = 0.15f;
    selector.boxed = false;
    selector.colourOverride = theme::lilac;

    mix.fader = true;
    mix.setSliderStyle (juce::Slider::LinearVertical);
    struct Dress
    {
        Knob& knob;
        const char* id;
        std::function<juce::String (double)> text;
        const char* tooltip;
        bool rendersTail;
    };
    const Dress dresses[] {
        { mix, "reverb_mix", [] (double v) { return juce::String (wholeNumber (v)) + "%"; },
          "MIX:   how much of the room rides over the dry", true },
        { decay, "reverb_decay", [] (double v) { return juce::String (v, 1) + "x"; },
          "DECAY:   how long the tail rings, times the character's own", true },
        { pre, "reverb_predelay", [] (double v) { return juce::String (wholeNumber (v)); },
          "PRE:   the tail held back so the attack stays dry, in ms", true },
        { lowCut, "reverb_hpf_hz", [] (double v) { return juce::String (wholeNumber (v)); },
          "LOW CUT:   the tail's lows cut away so the room never booms, in Hz: the dashed line on the picture", false },
    };
    for (const auto& d : dresses)
    {
        dressEffectKnob (d.knob, d.text, d.tooltip, 10.0f, 0.06f, 13);
        if (d.rendersTail)
            d.knob.onValueChange = [this] { refreshPicture(); };
    }

    selector.onChange = [this] (int index) {
        if (typeAttachment != nullptr)
            typeAttachment->setValueAsCompleteGesture (static_cast<float> (index));
    };
    for (const auto& d : dresses)
        if (auto* parameter = p.parameter (d.id))
            sliders.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, d.knob));
    if (auto* type = p.parameter ("reverb_type"))
        typeAttachment = std::make_unique<juce::ParameterAttachment> (*type, [this] (float v) {
            selector.selected = juce::roundToInt (v);
            selector.repaint();
            refreshPicture();
            resized();
        });
    if (auto* hpf = p.parameter ("reverb_hpf_hz"))
        lowCutAttachment = std::make_unique<juce::ParameterAttachment> (*hpf, [this] (float) { picture.repaint(); });

    picture.onPaint = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintPicture (g, area); };
    picture.gripTest = [this] (juce::Point<float> at) { return gripsMarker (at); };
    picture.onDrag = [this] (float x, int phase) { dragLowCut (x, phase); };
    picture.onMenu = [this] { showMenu(); };
    if (typeAttachment != nullptr)
        typeAttachment->sendInitialUpdate();
}

ReverbBlock::~ReverbBlock() { stopTimer(); }

float ReverbBlock::plain (const char* id) const { return plainValue (processor.parameter (id)); }

void ReverbBlock::layoutBody (juce::Rectangle<int> body)
{
    placeHeaderSelector (*this, selector);
    const auto y = body.getY(), h = body.getHeight();
    const auto [left, r] = placeMixFader (mix, body);
    const auto c = r / 3;
    const auto k = std::min (h, 59);
    const auto preWidth = std::min (r - c, c);
    decay.setBounds (left, y, c, k);
    pre.setBounds (left + c, y, preWidth, k);
    lowCut.setBounds (left + c + preWidth, y, r - c - preWidth, k);
    for (auto* knob : { &decay, &pre, &lowCut })
    {
        knob->valueRowOverlap = 6;
        knob->resized();
    }
    const auto gap = std::min (h - k, 6);
    picture.setBounds (left, y + k + gap, r, h - k - gap);
}

void ReverbBlock::refreshPicture() { stale = true; }

ReverbBlock::TailInputs ReverbBlock::nextTailInputs (TailInputs last, int type, double mixPercent, double decayTimes, double preMs)
{
    if (type >= 0 && type <= 5)
        last.type = type;
    if (std::isfinite (mixPercent))
        last.mix = juce::jlimit (0.0f, 1.0f, static_cast<float> (mixPercent * 0.01));
    if (std::isfinite (decayTimes))
        last.decay = juce::jlimit (0.5f, 2.0f, static_cast<float> (decayTimes));
    if (std::isfinite (preMs))
        last.preMs = juce::jlimit (0.0f, 100.0f, static_cast<float> (preMs));
    return last;
}

void ReverbBlock::renderTailIfStale()
{
    if (! stale)
        return;
    stale = false;
    ++renders;
    const auto type = juce::jlimit (0, std::max (static_cast<int> (selector.items.size()) - 1, 0), selector.selected);
    inputs = nextTailInputs (inputs, type, mix.getValue(), decay.getValue(), pre.getValue());
    impulse.render (static_cast<std::uint32_t> (inputs.type), inputs.decay, inputs.preMs, toneHz, inputs.mix);

    const auto& response = impulse.response (0);
    const auto segment = ReverbImpulse::length / tailSegments;
    tail.resize (tailSegments);
    for (int s = 0; s < tailSegments; ++s)
    {
        float peak = 0.0f;
        for (int i = 0; i < segment; ++i)
            peak = std::max (peak, std::abs (response[static_cast<std::size_t> (s * segment + i)]));
        tail[static_cast<std::size_t> (s)] = peak <= 0.00001f ? -60.0f : std::max (20.0f * std::log10 (peak), -100.0f);
    }
    // The tail never rises after its peak: from the end back to the first peak, each level is
    // the largest of itself and all later ones.
    const auto top = static_cast<std::size_t> (std::max_element (tail.begin(), tail.end()) - tail.begin());
    for (auto s = tail.size() - 1; s > top; --s)
        tail[s - 1] = s - 1 > top ? std::max (tail[s - 1], tail[s]) : tail[s - 1];
    picture.repaint();
}

void ReverbBlock::timerCallback()
{
    renderTailIfStale();
    if (! isPowered() || ! showsOnScreen (picture))
        return;
    auto& taps = processor.renderChain().published().spectrumTaps;
    inputSpectrum.tick (taps[RenderChain::reverbInTap], 11);
    wetSpectrum.tick (taps[RenderChain::reverbOutTap], 11);
    // The tail, the low cut and its drag repaint the picture themselves.
    if (askedSpectra.changesTo (shownSpectra (inputSpectrum, wetSpectrum, showSpectra, std::max (processor.getSampleRate(), 8000.0))))
        picture.repaint();
}

float ReverbBlock::markerX (float width) const
{
    return std::log (plain ("reverb_hpf_hz") / 20.0f) * width / logSpan;
}

bool ReverbBlock::gripsMarker (juce::Point<float> position) const
{
    return std::abs (position.x - markerX (static_cast<float> (picture.getWidth()))) < 14.0f;
}

void ReverbBlock::dragLowCut (float x, int phase)
{
    auto* hpf = processor.parameter ("reverb_hpf_hz");
    if (hpf == nullptr)
        return;
    if (phase == 0)
        hpf->beginChangeGesture();
    const auto hz = x < 0.0f ? 20.0f
                             : 20.0f * std::pow (1000.0f, std::min (x / std::max (static_cast<float> (picture.getWidth()), 1.0f), 1.0f));
    const auto normalised = hpf->convertTo0to1 (hz);
    if (std::abs (normalised - hpf->getValue()) > 1.0e-6f)
        hpf->setValueNotifyingHost (normalised);
    if (phase == 2)
        hpf->endChangeGesture();
    picture.repaint();
}

juce::PopupMenu ReverbBlock::pictureMenu() const
{
    juce::PopupMenu menu;
    if (auto* place = processor.parameter ("reverb_place"))
    {
        addPlaceItems (menu, *place);
        menu.addSeparator();
    }
    menu.addItem (resetItem, "RESET TO DEFAULT");
    return menu;
}

void ReverbBlock::showMenu()
{
    if (onMenu)
    {
        onMenu();
        return;
    }
    const auto at = juce::Desktop::getMousePosition();
    onfirst::show (pictureMenu(), &picture, juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 0, 0 }),
                   [safe = juce::Component::SafePointer<ReverbBlock> (this)] (int result) {
                       if (safe != nullptr)
                           safe->takeMenuResult (result);
                   });
}

void ReverbBlock::takeMenuResult (int result)
{
    if (auto* place = processor.parameter ("reverb_place"); place != nullptr && applyPlaceResult (*place, result))
        return;
    if (result != resetItem)
        return;
    for (const char* id : { "reverb_mix", "reverb_decay", "reverb_predelay", "reverb_hpf_hz" })
        if (auto* p = processor.parameter (id))
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (params::resetValue (*p, processor.defaultDeviceIndex()));
            p->endChangeGesture();
        }
}

juce::Path ReverbBlock::tailOutline (juce::Rectangle<float> area) const
{
    juce::Path outline;
    const auto n = static_cast<int> (tail.size());
    const auto q = [this] (int k) { return juce::jlimit (0.0f, 1.0f, (tail[static_cast<std::size_t> (k)] + 60.0f) / 60.0f); };
    int first = 0, last = n - 1;
    while (first < n && q (first) <= 0.001f)
        ++first;
    while (last >= first && q (last) <= 0.001f)
        --last;
    if (last - first + 1 < 2)
        return outline;
    const auto x0 = area.getX() + 4.0f, plotW = std::max (area.getWidth() - 8.0f, 0.0f);
    const auto plotH = std::max (area.getHeight() - 8.0f, 0.0f), base = area.getY() + 4.0f + plotH;
    for (int k = first; k <= last; ++k)
    {
        const juce::Point<float> at { x0 + static_cast<float> (k) * plotW / 239.0f, base - q (k) * plotH };
        if (k == first)
            outline.startNewSubPath (at);
        else
            outline.lineTo (at);
    }
    return outline;
}

void ReverbBlock::paintPicture (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto pos = [&] (float f) { return x + w * std::log (f / 20.0f) / logSpan; };
    g.setColour (juce::Colour (0xff101016u));
    g.fillRoundedRectangle (area, 5.0f);

    const auto labelFont = setFaceplateFont (loadFaceplateTypeface(), 8.5f);
    const std::pair<float, const char*> grid[] { { 100.0f, "100" }, { 1000.0f, "1K" }, { 10000.0f, "10K" } };
    for (const auto& [f, label] : grid)
    {
        const auto gx = std::floor (pos (f));
        g.setColour (juce::Colour (0x14ffffffu));
        g.fillRect (gx, y + 2.0f, 1.0f, std::max (h - 4.0f, 0.0f));
        g.setColour (juce::Colour (0x55b0b0b0u));
        g.setFont (labelFont);
        g.drawText (label, juce::Rectangle<float> (gx + 3.0f, y + h - 13.0f, 30.0f, 11.0f), juce::Justification::topLeft, false);
    }

    if (showSpectra == nullptr || showSpectra->load())
    {
        const auto rate = std::max (processor.getSampleRate(), 8000.0);
        drawEqSpectrum (g, area, inputSpectrum, rate, theme::spectrum, 0.14f, 0.3f);
        drawEqSpectrum (g, area, wetSpectrum, rate, theme::orange, 0.18f, 0.55f);
    }

    const auto outline = tailOutline (area);
    if (! outline.isEmpty())
    {
        const auto base = y + 4.0f + std::max (h - 8.0f, 0.0f);
        auto filled = outline;
        filled.lineTo (outline.getCurrentPosition().x, base);
        filled.lineTo (outline.getBounds().getX(), base);
        filled.closeSubPath();
        g.setColour (theme::violet.withAlpha (static_cast<juce::uint8> (0x1a)));
        g.fillPath (filled);
        g.setColour (theme::violet.withAlpha (static_cast<juce::uint8> (0x99)));
        g.strokePath (outline, juce::PathStrokeType (1.2f));
        g.setColour (theme::txFaint);
        drawTrackedText (g, "1.5 S", setFaceplateFont (loadFaceplateTypeface(), 7.5f), juce::Justification::topRight,
                         { x + 8.0f, y + 5.0f, std::max (w - 16.0f, 0.0f), std::max (h - 10.0f, 0.0f) }, 0.1f);
    }

    const auto cut = plain ("reverb_hpf_hz");
    juce::Path response;
    const auto columns = std::max (static_cast<int> (w), 2);
    for (int j = 0; j < columns; ++j)
    {
        const auto f = 20.0f * std::pow (1000.0f, static_cast<float> (j) / std::max (w, 1.0f));
        const auto ratio = cut / f;
        const auto gain = 1.0f / std::sqrt (1.0f + ratio * ratio * ratio * ratio);
        const juce::Point<float> at { x + static_cast<float> (j), y + 1.3f * h - 0.68f * h * gain };
        if (j == 0)
            response.startNewSubPath (at);
        else
            response.lineTo (at);
    }
    g.setColour (theme::orange.withAlpha (static_cast<juce::uint8> (0xcc)));
    g.strokePath (response, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto length = h - 4.0f;
    if (length >= 0.1f)
    {
        const auto mx = pos (cut);
        const float dashes[] { 5.0f, 4.0f };
        g.setColour (theme::orange.withAlpha (picture.dragging ? 1.0f : 166.0f / 255.0f));
        g.drawDashedLine ({ mx, y + 2.0f, mx, y + h - 2.0f }, dashes, 2, picture.dragging ? 2.2f : 1.4f);
    }

    g.setColour (theme::hair2);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 5.0f, 1.0f);
}
} // namespace kestruneamp
