#include "EqSection.h"

#include "BlockFrame.h"
#include "EqSpectrumOverlay.h"
#include "OnFirstMenu.h"
#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/TrackedText.h"
#include "processor/ParameterDefaults.h"
#include "processor/Workspace.h"
#include "tables/Choices.h"
#include "tables/Palette.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
const juce::Colour greyLavender (0xffa6a2bdu);
constexpr int resetItemId = 100;
constexpr int slopeDb[] = { 6, 12, 18, 24, 48 };
constexpr int slopeCount = 5;

juce::String eqId (const char* suffix)
{
    return juce::String ("preamp_eq_") + suffix;
}

// The real value of a parameter: its normalised value through its range.
double realValue (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

int roundedIndex (double value)
{
    return static_cast<int> (std::lround (value));
}

// The twenty amp EQ parameters in the order RESET writes them.
constexpr const char* resetSuffixes[] = { "hpf_on", "hpf_hz", "hpf_slope", "lo_db", "lo_hz", "b1_db", "b1_hz",
                                          "b1_q", "b2_db", "b2_hz", "b2_q", "b3_on", "b3_db", "b3_hz",
                                          "b3_q", "hi_db", "hi_hz", "lpf_on", "lpf_hz", "lpf_slope" };

// The suffixes of the edit attachments, in the order of EditIndex.
constexpr const char* editSuffixes[] = { "lo_hz", "b1_hz", "b2_hz", "b3_hz", "hi_hz", "hpf_hz", "lpf_hz",
                                         "b1_q", "b2_q", "b3_q", "hpf_slope", "lpf_slope", "b3_on", "b3_db" };

juce::Font labelFont()
{
    return setFaceplateFont (loadFaceplateTypeface(), 13.0f);
}

constexpr float slopeTracking = 0.04f;

// How far a slope selector's own text, centred in a box of its width + 2 that ends 12 px before
// the selector's right edge, runs out left of a selector of the width; a pixel more for the
// glyphs' soft edges.
int textReach (const juce::String& text, int width)
{
    const float tw = trackedTextWidth (text, labelFont(), slopeTracking);
    const auto room = static_cast<float> (width) - 12.0f;
    return room > tw + 2.0f ? 0 : static_cast<int> (std::ceil (tw + 2.0f - room)) + 1;
}
} // namespace

//==============================================================================
EqSection::EqSection (juce::AudioProcessorValueTreeState& parameterTree, Workspace* workspaceToUse, Tap& firstTap,
                      Tap& secondTap, std::function<double()> sampleRateGetter)
    : parameters (parameterTree),
      tapA (firstTap),
      tapB (secondTap),
      sampleRate (std::move (sampleRateGetter)),
      workspace (workspaceToUse)
{
    curveEq.setRate (48000.0);
    curveEq.setChannelCount (1);
    curveEq.design (EqSpec {}, true);

    for (auto [label, text] : { std::pair { &hpfLabel, "HPF" }, std::pair { &lpfLabel, "LPF" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (labelFont());
        label->setColour (juce::Label::textColourId, greyLavender);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
    }
    hpfSwitch.colour = theme::orange;
    lpfSwitch.colour = theme::violet;

    curve.response = [this] (double hz) { return curveResponse (hz); };
    curve.keepsResponse = true; // refreshCurve reports every change

    bands = toneBands (standard);
    buildBands (bands);

    for (int i = 0; i < numEdits; ++i)
    {
        editParameters[static_cast<std::size_t> (i)] = parameter (eqId (editSuffixes[i]));
        editAttachments[static_cast<std::size_t> (i)] = attach (eqId (editSuffixes[i]));
    }

    if (auto* p = parameter (eqId ("hpf_on")))
        hpfSwitch.attach (*p);
    if (auto* p = parameter (eqId ("lpf_on")))
        lpfSwitch.attach (*p);
    refreshAttachments.push_back (attach (eqId ("hpf_on")));
    refreshAttachments.push_back (attach (eqId ("lpf_on")));

    const auto slopeSelector = [this] (SlopeCombo& combo, EditIndex edit) {
        combo.getIndex = [this, edit] {
            const auto* p = editParameters[static_cast<std::size_t> (edit)];
            return p != nullptr ? roundedIndex (realValue (*p)) : 0;
        };
        combo.setIndex = [this, edit] (int index) {
            if (auto& a = editAttachments[static_cast<std::size_t> (edit)])
                a->setValueAsCompleteGesture (static_cast<float> (index));
        };
    };
    slopeSelector (hpfSlope, hpfSlopeIndex);
    slopeSelector (lpfSlope, lpfSlopeIndex);

    installCurveCallbacks();
    refreshCurve();
}

EqSection::~EqSection()
{
    stopTimer();
    while (openEdits > 0)
        endWorkspaceEdit();
}

juce::RangedAudioParameter* EqSection::parameter (const juce::String& id) const
{
    return parameters.getParameter (id);
}

std::unique_ptr<juce::ParameterAttachment> EqSection::attach (const juce::String& parameterId)
{
    auto* p = parameter (parameterId);
    jassert (p != nullptr);
    if (p == nullptr)
        return {};
    return std::make_unique<juce::ParameterAttachment> (
        *p, [this] (float) { refreshCurve(); }, nullptr);
}

//==============================================================================
std::vector<EqSection::Band> EqSection::toneBands (int eqStandard)
{
    const auto& c = theme::eqNode;
    const auto band = [] (const char* name, juce::Colour colour, const char* suffix) {
        return Band { name, colour.getARGB(), eqId (suffix), 0, true, 0.0, {} };
    };
    if (eqStandard == 1)
        return { band ("BASS", c[0], "lo_db"), band ("MIDDLE", c[1], "b1_db"), band ("TREBLE", c[3], "hi_db") };
    return { band ("LO", c[0], "lo_db"), band ("L MID", c[1], "b1_db"), band ("H MID", c[2], "b2_db"),
             band ("HI", c[3], "hi_db") };
}

juce::String EqSection::gainText (double db)
{
    return (db > 0.0 ? "+" : "") + fixedText (db, 1);
}

juce::String EqSection::deviceText (double position)
{
    return fixedText (10.0 * position, 1);
}

double EqSection::deviceValueForText (const juce::String& text)
{
    return leadingNumber (text.retainCharacters ("+-.0123456789")).value_or (0.0) / 10.0;
}

void EqSection::buildBands (std::vector<Band> list)
{
    knobAttachments.clear();
    knobs.clear();
    bands = std::move (list);
    pairName.setVisible (false);

    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        const auto& band = bands[i];
        const bool second = i > 0 && band.format != nullptr;
        const bool first = i + 1 < bands.size() && bands[i + 1].format != nullptr;

        auto knob = std::make_unique<Knob> (first || second ? juce::String() : band.name, juce::Colour (band.colour), band.steps);
        if (band.format != nullptr)
        {
            knob->textForValue = band.format;
            knob->setTooltip (band.name + ":   where the band it moves stands, in Hz");
        }
        else if (band.isGain)
        {
            knob->textForValue = gainText;
            knob->setTooltip (band.name + ":   the band's gain, in dB");
        }
        else
        {
            knob->textForValue = deviceText;
            knob->valueForText = deviceValueForText;
            knob->setTooltip (band.name + ":   the device's own control, as captured, 0 to 10");
        }

        knob->capShowsValue = false;
        knob->showValueRow = ! second;
        knob->valueField.setVisible (! second);
        knob->fader = second;
        knob->setSliderStyle (second ? juce::Slider::LinearVertical : juce::Slider::RotaryVerticalDrag);
        if (second)
        {
            knob->setSliderSnapsToMousePosition (false);
            knob->setRepaintsOnMouseActivity (true);
        }
        knob->nameHeight = 13.0f;
        knob->nameStrip = 14;

        if ((first || second) && host != nullptr)
            pairName.setVisible (true);

        knob->onValueChange = [this, second] {
            refreshCurve();
            if (second)
                updatePairName();
        };

        if (auto* p = parameter (band.paramId))
            knobAttachments.push_back (std::make_unique<juce::SliderParameterAttachment> (*p, *knob, nullptr));

        if (host != nullptr)
        {
            knob->setVisible (true);
            host->addAndMakeVisible (*knob);
        }
        knobs.push_back (std::move (knob));
    }

    updatePairName();
    if (host != nullptr)
        host->resized();
}

void EqSection::updatePairName()
{
    for (std::size_t i = 1; i < bands.size() && i < knobs.size(); ++i)
        if (bands[i].format != nullptr)
        {
            pairName.text = bands[i - 1].name + " " + bands[i].format (knobs[i]->getValue());
            pairName.repaint();
            return;
        }
}

//==============================================================================
EqSpec EqSection::readSpec (juce::AudioProcessorValueTreeState& tree)
{
    const auto value = [&tree] (const char* suffix) {
        const auto* p = tree.getParameter (eqId (suffix));
        return p != nullptr ? realValue (*p) : 0.0;
    };
    const auto on = [&] (const char* suffix) { return value (suffix) > 0.5; };
    const auto slope = [&] (const char* suffix) {
        return slopeDb[std::clamp (roundedIndex (value (suffix)), 0, slopeCount - 1)];
    };

    EqSpec s;
    s.hpfOn = on ("hpf_on");
    s.hpfHz = value ("hpf_hz");
    s.hpfSlope = slope ("hpf_slope");
    s.loDb = value ("lo_db");
    s.loHz = value ("lo_hz");
    s.b1Db = value ("b1_db");
    s.b1Hz = value ("b1_hz");
    s.b1Q = value ("b1_q");
    s.b2Db = value ("b2_db");
    s.b2Hz = value ("b2_hz");
    s.b2Q = value ("b2_q");
    s.b3On = on ("b3_on");
    s.b3Db = value ("b3_db");
    s.b3Hz = value ("b3_hz");
    s.b3Q = value ("b3_q");
    s.hiDb = value ("hi_db");
    s.hiHz = value ("hi_hz");
    s.lpfOn = on ("lpf_on");
    s.lpfHz = value ("lpf_hz");
    s.lpfSlope = slope ("lpf_slope");
    return s;
}

void EqSection::applyBassStandard (EqSpec& spec) const
{
    const auto value = [this] (const char* id) {
        const auto* p = parameter (id);
        return p != nullptr ? realValue (*p) : 0.0;
    };
    spec.hpfOn = value ("bass_hpf_on") > 0.5;
    spec.hpfHz = roundedIndex (value ("bass_hpf")) == 1 ? value ("bass_hpf_hz_4") : value ("bass_hpf_hz_5");
    spec.hpfSlope = 12;
    spec.lpfOn = value ("bass_lpf_on") > 0.5;
    spec.lpfHz = roundedIndex (value ("bass_lpf")) == 1 ? value ("bass_lpf_hz_slap") : value ("bass_lpf_hz_fingers");
    spec.lpfSlope = 12;
    spec.b1Hz = std::clamp (spec.b1Hz, 200.0, 3000.0);
    spec.b2Db = 0.0;
    spec.b3On = false;
    spec.b3Db = 0.0;
}

double EqSection::curveResponse (double hz) const
{
    if (deviceResponse)
        return curveEq.nativeResponseDb (hz) + deviceResponse (hz);
    return curveEq.responseDb (hz);
}

void EqSection::refreshCurve()
{
    auto spec = readSpec (parameters);
    if (standard == 1)
        applyBassStandard (spec);
    if (! EqSpec::equals (spec, curveEq.spec()))
    {
        curveEq.design (spec, false);
        ++designCount;
    }

    const auto& s = curveEq.spec();
    const auto& c = theme::eqNode;
    const auto free = EqCurve::free;
    curve.handles.clearQuick();
    curve.handles.add ({ s.loHz, s.loDb, free, true, c[0].getARGB() });
    curve.handles.add ({ s.b1Hz, s.b1Db, free, true, c[1].getARGB() });
    curve.handles.add ({ s.b2Hz, s.b2Db, free, true, c[2].getARGB() });
    curve.handles.add ({ s.b3Hz, s.b3Db, free, s.b3On, c[4].getARGB() });
    curve.handles.add ({ s.hiHz, s.hiDb, free, true, c[3].getARGB() });
    curve.handles.add ({ s.hpfHz, 0.0, EqCurve::filter, s.hpfOn, theme::orange.getARGB() });
    curve.handles.add ({ s.lpfHz, 0.0, EqCurve::filter, s.lpfOn, theme::violet.getARGB() });

    auto& h = curve.handles;
    if (standard == 1)
    {
        h.getReference (2).enabled = false;
        h.getReference (3).enabled = false;
        h.getReference (0).kind = EqCurve::gainOnly;
        h.getReference (4).kind = EqCurve::gainOnly;
        h.getReference (5).enabled = false;
        h.getReference (6).enabled = false;
    }

    curve.markers.clearQuick();
    if (deviceResponse)
    {
        for (int i = 0; i <= 4; ++i)
            h.getReference (i).enabled = false;
        for (const auto& band : bands)
            if (band.markerHz > 0.0)
                curve.markers.add ({ band.markerHz, band.colour });
    }

    curve.responseChanged();
    curve.repaint();
    hpfSlope.refresh();
    lpfSlope.refresh();
}

//==============================================================================
void EqSection::beginWorkspaceEdit (const juce::String& label)
{
    if (workspace == nullptr || workspace->isBusy())
        return;
    workspace->beginEdit (label);
    ++openEdits;
}

void EqSection::endWorkspaceEdit()
{
    if (openEdits <= 0)
        return;
    --openEdits;
    workspace->endEdit();
}

void EqSection::writeNotifying (juce::RangedAudioParameter* p, double value)
{
    if (p == nullptr)
        return;
    const float normalised = p->convertTo0to1 (static_cast<float> (value));
    if (normalised != p->getValue())
        p->setValueNotifyingHost (normalised);
}

void EqSection::installCurveCallbacks()
{
    curve.onMove = [this] (int h, double hz, double db) { moveHandle (h, hz, db); };
    curve.onGesture = [this] (int h, bool begin) { handleGesture (h, begin); };
    curve.onWheel = [this] (int h, float delta) { wheelHandle (h, delta); };
    curve.onSlopeSteps = [this] (int h, int n) { stepSlope (h, n); };
    curve.onEmptyDoubleClick = [this] (double hz) { addBandOn (hz); };
    curve.onHandleDoubleClick = [this] (int h) {
        if (h == 3 && editAttachments[b3On] != nullptr)
            editAttachments[b3On]->setValueAsCompleteGesture (0.0f);
    };
    curve.onMenu = [this] (juce::Point<int> p) { showResetMenu (p); };
    curve.onClick = [this] {
        if (pictureHook)
            pictureHook();
    };
    curve.paintOverlay = [this] (juce::Graphics& g, juce::Rectangle<float> area) {
        paintEqSpectra (g, area, spectrumA, spectrumB, showSpectrum, sampleRate ? sampleRate() : 48000.0);
    };
}

void EqSection::moveHandle (int h, double hz, double db)
{
    if (h < 0 || h > 6)
        return;
    if (h <= 4)
    {
        db = std::clamp (db, -15.0, 15.0);
        if (h == 1 && standard == 1)
            hz = std::clamp (hz, 200.0, 3000.0);
        const int knob = h == 0 ? 0 : h == 1 ? 1
                                  : h == 2   ? 2
                                  : h == 4   ? (standard == 1 ? 2 : 3)
                                             : -1;
        if (knob >= 0 && knob < static_cast<int> (knobs.size()))
            knobs[static_cast<std::size_t> (knob)]->setValue (db, juce::sendNotificationSync);
        if (h == 3)
            writeNotifying (editParameters[b3Db], db);
    }
    writeNotifying (editParameters[static_cast<std::size_t> (h)], hz);
    refreshCurve();
}

void EqSection::handleGesture (int h, bool begin)
{
    if (h < 0 || h > 6)
        return;
    auto& frequency = editAttachments[static_cast<std::size_t> (h)];
    if (begin)
    {
        // A drag moves a frequency and a gain: one undo step.
        beginWorkspaceEdit ("EQ band");
        if (frequency != nullptr)
            frequency->beginGesture();
        if (h == 3 && editAttachments[b3Db] != nullptr)
            editAttachments[b3Db]->beginGesture();
        return;
    }
    if (frequency != nullptr)
        frequency->endGesture();
    if (h == 3 && editAttachments[b3Db] != nullptr)
        editAttachments[b3Db]->endGesture();
    endWorkspaceEdit();
}

void EqSection::wheelHandle (int h, float delta)
{
    if (h >= 1 && h <= 3)
    {
        const auto edit = static_cast<std::size_t> (b1Q + (h - 1));
        const auto* p = editParameters[edit];
        if (p != nullptr && editAttachments[edit] != nullptr)
            editAttachments[edit]->setValueAsCompleteGesture (
                static_cast<float> (realValue (*p) * std::pow (1.6, 4.0 * static_cast<double> (delta))));
    }
    else if (h == 5 || h == 6)
        stepSlope (h, delta > 0.0f ? 1 : -1);
}

void EqSection::stepSlope (int h, int steps)
{
    if (h != 5 && h != 6)
        return;
    const auto edit = static_cast<std::size_t> (h == 5 ? hpfSlopeIndex : lpfSlopeIndex);
    const auto* p = editParameters[edit];
    if (p == nullptr || editAttachments[edit] == nullptr)
        return;
    const int index = std::clamp (roundedIndex (realValue (*p)) + steps, 0, slopeCount - 1);
    editAttachments[edit]->setValueAsCompleteGesture (static_cast<float> (index));
}

void EqSection::addBandOn (double hz)
{
    if (deviceResponse || standard == 1 || editAttachments[b3Hz] == nullptr || editAttachments[b3On] == nullptr)
        return;
    beginWorkspaceEdit ("EQ band");
    editAttachments[b3Hz]->setValueAsCompleteGesture (static_cast<float> (hz));
    editAttachments[b3On]->setValueAsCompleteGesture (1.0f);
    endWorkspaceEdit();
}

//==============================================================================
void EqSection::showResetMenu (juce::Point<int> screenPoint)
{
    if (menuHook)
    {
        menuHook (screenPoint);
        return;
    }
    juce::PopupMenu menu;
    menu.addItem (resetItemId, "RESET");
    const auto options = juce::PopupMenu::Options().withTargetComponent (&curve).withTargetScreenArea (
        juce::Rectangle<int> (screenPoint.x, screenPoint.y, 1, 1));
    onfirst::show (menu, &curve, options, [this, weak = juce::Component::SafePointer<EqCurve> (&curve)] (int result) {
        // The curve is a member: while it lives, so does the section.
        if (weak == nullptr || result != resetItemId)
            return;
        resetToDefaults();
        if (afterReset)
            afterReset();
    });
}

void EqSection::resetToDefaults()
{
    beginWorkspaceEdit ("EQ reset");
    for (const char* suffix : resetSuffixes)
        if (auto* p = parameter (eqId (suffix)))
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (p->getDefaultValue());
            p->endChangeGesture();
        }
    endWorkspaceEdit();
}

//==============================================================================
void EqSection::layout (juce::Rectangle<int> area)
{
    if (knobs.empty())
        return;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (knobs.size() == 1)
    {
        knobs[0]->setBounds (area);
        return;
    }

    const auto isSecond = [this] (std::size_t i) { return i > 0 && i < bands.size() && bands[i].format != nullptr; };
    int slots = 1;
    for (std::size_t i = 1; i < bands.size(); ++i)
        if (! isSecond (i))
            ++slots;
    const int sw = w / std::max (slots, 1);
    int c = w, d = x;
    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        if (isSecond (i))
            continue;
        const int m = std::min (c, sw);
        if (i + 1 < knobs.size() && isSecond (i + 1))
        {
            auto& k = *knobs[i];
            const int t = k.nameStrip, u = k.valueRowOverlap;
            int o = h - t - 16 + u;
            o = o > 0 ? std::min (m >= 52 ? m - 50 : 1, o) : 1;
            const int p = d + (m - o - 50) / 2;
            pairName.setBounds (p - 40, y, std::max (o, -130) + 130, std::max (t, 0));
            k.setBounds (p, y, o, h);
            knobs[i + 1]->nameStrip = k.nameStrip;
            knobs[i + 1]->setBounds (p + o + 4, y, 46, h);
        }
        else
            knobs[i]->setBounds (d, y, m, h);
        d += m;
        c -= m;
    }
}

void EqSection::setControlsVisible (bool visible)
{
    for (auto* c : filterControls())
        c->setVisible (visible);
    for (auto& knob : knobs)
        knob->setVisible (visible);
    pairName.setVisible (visible && hasPair());
}

std::array<juce::Component*, 6> EqSection::filterControls() noexcept
{
    return { &hpfSwitch, &lpfSwitch, &hpfLabel, &lpfLabel, &hpfSlope, &lpfSlope };
}

bool EqSection::hasPair() const
{
    for (std::size_t i = 1; i < bands.size(); ++i)
        if (bands[i].format != nullptr)
            return true;
    return false;
}

void EqSection::timerCallback()
{
    spectrumA.tick (tapA, 11);
    spectrumB.tick (tapB, 11);
    if (askedSpectra.changesTo (shownSpectra (spectrumA, spectrumB, showSpectrum, sampleRate ? sampleRate() : 48000.0)))
        curve.repaint();
}

//==============================================================================
void EqSection::SlopeCombo::mouseDown (const juce::MouseEvent& e)
{
    if (onPress)
    {
        onPress (e);
        return;
    }
    if (! getIndex || ! setIndex)
        return;

    juce::PopupMenu menu;
    const int current = getIndex();
    for (int i = 0; i < choices::slopes.size(); ++i)
        menu.addItem (i + 1, choices::slopes[i] + " dB/oct", true, i == current);
    const auto at = e.getScreenPosition();
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea ({ at.x, at.y, 1, 1 });
    onfirst::show (menu, this, options, [weak = juce::Component::SafePointer<SlopeCombo> (this)] (int result) {
        if (weak != nullptr && result > 0 && weak->setIndex)
            weak->setIndex (result - 1);
    });
}

void EqSection::SlopeCombo::place (juce::Rectangle<int> area)
{
    reach = getText ? textReach (getText(), area.getWidth()) : 0;
    setBounds (area.withLeft (area.getX() - reach));
}

void EqSection::SlopeCombo::refresh()
{
    place (getBounds().withTrimmedLeft (reach));
    repaint();
}

bool EqSection::SlopeCombo::hitTest (int x, int y)
{
    return x >= reach && juce::Component::hitTest (x, y);
}

void EqSection::SlopeCombo::paint (juce::Graphics& g)
{
    if (! getIndex && ! getText)
        return;
    // Drawn in the place the selector was given; a text too wide runs out into the reach.
    g.setOrigin ({ reach, 0 });
    const auto W = static_cast<float> (getWidth() - reach), H = static_cast<float> (getHeight());
    const auto font = labelFont();
    juce::String text;
    juce::Rectangle<float> box (0.0f, 0.0f, std::max (W - 11.0f, 0.0f), H);
    if (getText)
    {
        text = getText();
        const float tw = trackedTextWidth (text, font, slopeTracking);
        if (! (W - 12.0f > tw + 2.0f))
            box = { W - 12.0f - (tw + 2.0f), 0.0f, tw + 2.0f, H };
    }
    else
        text = choices::slopes[std::clamp (getIndex(), 0, choices::slopes.size() - 1)] + " DB";

    g.setColour (greyLavender);
    drawTrackedText (g, text, font, juce::Justification::centred, box, slopeTracking);
    juce::Path chevron;
    chevron.startNewSubPath (W - 12.0f, H / 2.0f - 1.0f);
    chevron.lineTo (W - 9.0f, H / 2.0f + 2.0f);
    chevron.lineTo (W - 6.0f, H / 2.0f - 1.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.2f));
}

void EqSection::PairName::paint (juce::Graphics& g)
{
    g.setColour (greyLavender);
    drawTrackedText (g, text, labelFont(), juce::Justification::centred, getLocalBounds().toFloat(), 0.15f);
}
} // namespace kestruneamp
