#include "CompBlock.h"

#include "BlockBinders.h"
#include "kit/BlockMenu.h"
#include "kit/FaceplateTypeface.h"
#include "tables/Palette.h"
#include "kit/PopupClick.h"
#include "kit/ShowMenuAsync.h"
#include "kit/TrackedText.h"
#include "processor/AmpProcessor.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
float plain (const juce::RangedAudioParameter* p, float missing)
{
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : missing;
}
} // namespace

double compTransferDb (const juce::RangedAudioParameter* character, double inputDb, double thresholdDb, double ratio)
{
    const int c = juce::jlimit (0, 4, juce::roundToInt (plain (character, 0.0f)));
    const double o = inputDb - thresholdDb;
    const double r = std::max (ratio, 1.0);
    double gain = 0.0;
    if (c == 2 || c == 4)
    {
        if (o >= 4.0 * r)
            gain = o / r - o;
        else if (o > -4.0)
        {
            const double k = (r - 1.0) / 16.0;
            gain = k > 0.0 ? (std::sqrt (4.0 * k * (o + 4.0) + 1.0) - 1.0) / (2.0 * k) - 4.0 - o : 0.0;
        }
    }
    else if (o >= 4.0)
        gain = -(1.0 - 1.0 / r) * o;
    else if (o > -4.0)
        gain = -(1.0 - 1.0 / r) * (o + 4.0) * (o + 4.0) / 16.0;
    if (! std::isfinite (gain))
        gain = 0.0;
    return inputDb + juce::jlimit (-60.0, 0.0, gain);
}

//==============================================================================
CompParams::CompParams (AmpProcessor& p)
    : processor (p),
      on (p.parameter ("comp_on")),
      comp (p.parameter ("comp")),
      character (p.parameter ("comp_character")),
      ratioParameter (p.parameter ("comp_ratio")),
      threshold (p.parameter ("comp_threshold"))
{
}

float CompParams::ratio() const { return plain (ratioParameter, 4.0f); }
float CompParams::thresholdDb() const { return plain (threshold, 0.0f); }

void CompParams::beginRatioGesture()
{
    const auto current = ratioParameter != nullptr ? ratioParameter->getValue() : 0.0f;
    processor.workspace().beginEdit ({});
    if (on != nullptr)
    {
        on->beginChangeGesture();
        on->setValueNotifyingHost (1.0f);
    }
    if (ratioParameter != nullptr)
    {
        ratioParameter->beginChangeGesture();
        ratioParameter->setValueNotifyingHost (current);
    }
    gestureOpen = true;
}

void CompParams::endRatioGesture()
{
    if (gestureOpen)
    {
        if (ratioParameter != nullptr)
            ratioParameter->endChangeGesture();
        if (on != nullptr)
            on->endChangeGesture();
        processor.workspace().endEdit();
    }
    gestureOpen = false;
}

void CompParams::setRatio (float value)
{
    if (gestureOpen && ratioParameter != nullptr)
        ratioParameter->setValueNotifyingHost (ratioParameter->convertTo0to1 (value));
}

juce::String compRatioText (float ratio)
{
    const auto r = std::nearbyint (ratio);
    if (std::abs (ratio - r) <= 0.01f)
        return juce::String (static_cast<long long> (r)) + ":1";
    const auto tenths = juce::roundToInt (ratio * 10.0f);
    return juce::String (tenths / 10) + "." + juce::String (std::abs (tenths % 10)) + ":1";
}

//==============================================================================
CompRatioCombo::CompRatioCombo (AmpProcessor& processor) : params (processor)
{
    if (params.ratioParameter != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment> (*params.ratioParameter, [this] (float) { repaint(); });
}

juce::PopupMenu CompRatioCombo::stepList() const
{
    juce::PopupMenu menu;
    const auto current = params.ratio();
    bool ticked = false;
    for (std::size_t i = 0; i < compRatioSteps.size(); ++i)
    {
        const bool tick = ! ticked && std::abs (compRatioSteps[i] - current) <= 0.005f;
        ticked = ticked || tick;
        menu.addItem (static_cast<int> (i) + 1, compRatioText (compRatioSteps[i]), true, tick);
    }
    return menu;
}

void CompRatioCombo::openList (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
    {
        if (onMenu)
            onMenu (e.getScreenPosition());
        return;
    }
    juce::Component::SafePointer<CompRatioCombo> weak (this);
    showMenuAsync (stepList(), juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                   [weak] (int result) {
                       if (weak == nullptr || result < 1 || result > static_cast<int> (compRatioSteps.size()))
                           return;
                       weak->params.beginRatioGesture();
                       weak->params.setRatio (compRatioSteps[static_cast<std::size_t> (result - 1)]);
                       weak->params.endRatioGesture();
                   });
}

void CompRatioCombo::mouseMove (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (! hovered)
    {
        hovered = true;
        repaint();
    }
}

void CompRatioCombo::mouseExit (const juce::MouseEvent&)
{
    if (hovered)
    {
        hovered = false;
        repaint();
    }
}

void CompRatioCombo::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xff0d0d14u));
    g.fillRoundedRectangle ({ 0.0f, 1.0f, static_cast<float> (w), static_cast<float> (h - 2) }, 5.0f);
    g.setColour (hovered ? theme::orange : theme::orange.withAlpha (static_cast<juce::uint8> (0x73)));
    g.drawRoundedRectangle ({ 0.5f, 1.5f, static_cast<float> (std::max (w - 1, 0)), static_cast<float> (std::max (h - 3, 0)) },
                            5.0f, 1.0f);
    g.setColour (theme::orange);
    drawTrackedText (g, compRatioText (params.ratio()), setFaceplateFont (loadFaceplateTypeface(), 13.0f),
                     juce::Justification::centred,
                     juce::Rectangle<int> (0, 0, w < 17 ? 0 : w - 16, h).toFloat(), 0.02f);
    const auto side = std::min (w, 16);
    const auto cx = static_cast<float> (w - side + side / 2);
    const auto cy = static_cast<float> (std::max (h - 2, 0) / 2 + 1);
    juce::Path chevron;
    chevron.startNewSubPath (cx - 3.0f, cy - 1.0f);
    chevron.lineTo (cx, cy + 2.0f);
    chevron.lineTo (cx + 3.0f, cy - 1.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.0f));
}

//==============================================================================
CompTransfer::CompTransfer (AmpProcessor& processor) : params (processor)
{
    for (auto* p : { params.comp, params.character, params.ratioParameter, params.threshold })
        if (p != nullptr)
            attachments.push_back (std::make_unique<juce::ParameterAttachment> (*p, [this] (float) { repaint(); }));
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

float CompTransfer::yForRatio (float ratio) const
{
    const auto h = static_cast<float> (std::max (getHeight() - 2, 0));
    const auto out = compTransferDb (params.character, 0.0, params.thresholdDb(), ratio);
    return 1.0f + h - static_cast<float> ((out + 48.0) / 48.0) * h;
}

void CompTransfer::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
    {
        if (onMenu)
            onMenu (e.getScreenPosition());
        return;
    }
    grabOffset = yForRatio (params.ratio()) - e.position.y;
}

void CompTransfer::mouseDrag (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
        return;
    if (! params.gestureOpen)
    {
        if (juce::roundToInt (e.getDistanceFromDragStart()) < 4)
            return;
        params.beginRatioGesture();
    }
    if (params.thresholdDb() > -0.5f)
        return;
    const auto target = e.position.y + grabOffset;
    auto best = compRatioSteps[0];
    auto bestDistance = std::abs (yForRatio (best) - target);
    for (const auto step : compRatioSteps)
    {
        const auto distance = std::abs (yForRatio (step) - target);
        if (distance < bestDistance)
        {
            best = step;
            bestDistance = distance;
        }
    }
    params.setRatio (juce::jlimit (1.5f, 10.0f, best));
}

void CompTransfer::mouseUp (const juce::MouseEvent&) { params.endRatioGesture(); }

void CompTransfer::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (std::max (getWidth() - 2, 0));
    const auto h = static_cast<float> (std::max (getHeight() - 2, 0));
    g.setColour (CompGraph::ground);
    g.fillRoundedRectangle ({ 1.0f, 1.0f, w, h }, 3.0f);
    g.setColour (theme::hair);
    g.drawLine (1.0f, h + 1.0f, 1.0f + w, 1.0f, 1.0f);

    const auto threshold = params.thresholdDb();
    const auto ratio = params.ratio();
    juce::Path curve;
    for (int k = 0; k <= 96; ++k)
    {
        const auto in = -48.0 + 0.5 * k;
        const auto out = compTransferDb (params.character, in, threshold, ratio);
        const juce::Point<float> point (1.0f + static_cast<float> ((in + 48.0) / 48.0) * w,
                                        1.0f + h - static_cast<float> ((out + 48.0) / 48.0) * h);
        if (k == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    g.setColour (theme::orange.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.strokePath (curve, juce::PathStrokeType (1.0f));
}

//==============================================================================
CompBlock::CompBlock (AmpProcessor& p)
    : BlockFrame ("COMP", 1),
      processor (p),
      thresholdRail (*p.parameter ("comp_threshold"), p.parameter ("comp_on"), -48.0f, 0.0f, false),
      mixRail (*p.parameter ("comp"), p.parameter ("comp_on"), 0.0f, 1.0f, false),
      graph (p),
      grColumn (graph),
      ratioCombo (p),
      transfer (p)
{
    std::vector<VoicingSelector::Item> items;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p.parameter ("comp_character")))
        for (const auto& text : choice->choices)
            items.push_back ({ text });
    characterSelector.setItems (std::move (items));
    characterSelector.fontHeight = 16.0f;
    characterSelector.tracking = 0.15f;
    characterSelector.boxed = false;
    characterSelector.colourOverride = theme::lilac;
    shieldWhenOff = false;

    bass::asBassAmount (mixRail, "MIX");
    thresholdRail.gripColour = theme::orange;
    thresholdRail.gripFontHeight = 13.0f;
    bass::asBassRail (thresholdRail);
    thresholdRail.setTooltip ("THRESHOLD");
    ratioCombo.setTooltip ("RATIO");
    mixRail.setTooltip ("MIX: WET/DRY");
    thresholdRail.valueText = [] (float v) { return juce::String (juce::roundToInt (v)); };
    thresholdRail.typingScale = 1.0f;
    thresholdRail.onGesture = bass::editGestureHook (processor);
    mixRail.onGesture = thresholdRail.onGesture;

    unitLabel.setText ("dB", juce::dontSendNotification);
    unitLabel.setFont (setFaceplateFont (loadFaceplateTypeface(), 13.0f));
    unitLabel.setColour (juce::Label::textColourId, theme::txDim);
    unitLabel.setJustificationType (juce::Justification::centred);
    unitLabel.setBorderSize ({});
    unitLabel.setInterceptsMouseClicks (false, false);

    for (juce::Component* child : { static_cast<juce::Component*> (&unitLabel), static_cast<juce::Component*> (&thresholdRail),
                                    static_cast<juce::Component*> (&graph), static_cast<juce::Component*> (&grColumn),
                                    static_cast<juce::Component*> (&ratioCombo), static_cast<juce::Component*> (&transfer),
                                    static_cast<juce::Component*> (&mixRail),
                                    static_cast<juce::Component*> (&characterSelector) })
        addAndMakeVisible (child);

    if (auto* character = p.parameter ("comp_character"))
    {
        characterAttachment = std::make_unique<juce::ParameterAttachment> (*character, [this] (float v) {
            characterSelector.selected = juce::jlimit (0, std::max (static_cast<int> (characterSelector.items.size()) - 1, 0), juce::roundToInt (v));
            characterSelector.repaint();
            resized();
        });
        characterSelector.onChange = [this] (int index) {
            characterAttachment->setValueAsCompleteGesture (static_cast<float> (index));
        };
        characterAttachment->sendInitialUpdate();
    }

    const auto menu = bass::blockMenuAtPoint (processor.parameters(), *this, "COMP");
    transfer.onMenu = menu;
    ratioCombo.onMenu = menu;
    graph.onMenu = menu;
    mixRail.onMenu = menu;
    thresholdRail.onMenu = menu;

    attachPower (*p.parameter ("comp_on"));
    dimWhenIdle (graph, *p.parameter ("comp"));
}

CompBlock::~CompBlock() { characterAttachment.reset(); }

void CompBlock::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e))
        bass::openBlockMenu (processor.parameters(), *this, "COMP");
}

void CompBlock::layoutBody (juce::Rectangle<int> body)
{
    const auto title = measureTitle();
    const auto t = showTitle ? title.getRight() : 18;
    const auto w = getWidth() - (isPowerSwitchShown() ? switchWidth / 2 * 2 : 0);
    const auto band = std::max (w - 18 - t - 18, 0);
    const auto bandStart = (t + w - 18) / 2 - band / 2;
    const auto s = std::min (characterSelector.preferredWidth(), band);
    characterSelector.setBounds (bandStart + (band - s) / 2, 1, s, barHeight);
    borderGap = characterSelector.getBounds();

    auto x = body.getX();
    const auto y = body.getY(), h = body.getHeight();
    auto left = body.getWidth();
    const auto take = [&left] (int n) {
        const auto v = std::max (std::min (n, left), 0);
        left -= v;
        return v;
    };
    const auto c = take (30);
    const auto unitH = std::min (h, 21);
    unitLabel.setBounds (x, y, c, unitH);
    thresholdRail.setBounds (x, y + unitH, c, h - unitH);
    x += c + take (10);
    auto right = body.getRight();
    const auto mw = take (mixRail.preferredWidth);
    mixRail.setBounds (right - mw, y, mw, h);
    right -= mw + take (10);
    const auto rw = take (70);
    const auto ratioX = right - rw;
    right -= rw + take (10);
    const auto gw = take (8);
    const auto grX = right - gw;
    right -= gw + take (6);
    graph.setBounds (x, y, std::max (right - x, 0), h);

    const auto plot = std::max (graph.getHeight() - 47, 0);
    grColumn.setBounds (grX, graph.getY() + 1, gw, 33 + plot);
    ratioCombo.setBounds (ratioX, y, rw, std::min (26, h));
    transfer.setBounds (ratioX, graph.getY() + 33, rw, plot + 2);
}
} // namespace kestruneamp
