#include "DelayBlock.h"

#include "EffectBlockParts.h"
#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/PlaceItems.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"
#include "kit/OnScreen.h"
#include "processor/AmpProcessor.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr int freeItem = 100, hostItem = 101, ownItem = 102;
constexpr double tapGapMs = 2000.0;
const juce::Colour fieldGround { 0xff101016u };

juce::Colour withAlpha (juce::Colour c, float a)
{
    return c.withAlpha (static_cast<juce::uint8> (a <= 0.0f ? 0 : a >= 1.0f ? 255
                                                                            : juce::roundToInt (255.0f * a)));
}

juce::String whole (double v) { return juce::String (wholeNumber (v)); }
} // namespace

//==============================================================================
void DelayBlock::CombView::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g, getLocalBounds().toFloat());
}

void DelayBlock::CombView::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e) && onMenu)
        onMenu();
}

//==============================================================================
void DelayBlock::TapButton::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (fieldGround.interpolatedWith (theme::lilac, 0.25f * flash));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), h / 2.0f);
    g.setColour (theme::hair2.interpolatedWith (theme::lilac, flash));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), h / 2.0f, 1.0f);
    const auto text = ! isEnabled() ? theme::txFaint : (hovered ? theme::tx : theme::txDim).interpolatedWith (theme::lilac, flash);
    g.setColour (text);
    drawTrackedText (g, "TAP", setFaceplateFont (loadFaceplateTypeface(), 13.0f), juce::Justification::centred,
                     getLocalBounds().toFloat(), 0.08f);
}

void DelayBlock::TapButton::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e) || ! isEnabled())
        return;
    if (onTap)
        onTap();
    flash = 1.0f;
    repaint();
}

void DelayBlock::TapButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void DelayBlock::TapButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

//==============================================================================
DelayBlock::NumberField::NumberField() { setMouseCursor (juce::MouseCursor::UpDownResizeCursor); }

DelayBlock::NumberField::~NumberField() = default;

void DelayBlock::NumberField::beginEdit()
{
    typing = std::make_unique<juce::TextEditor>();
    auto& e = *typing;
    e.setFont (setFaceplateFont (loadFaceplateTypeface(), 13.0f));
    e.setJustification (juce::Justification::centred);
    e.setColour (juce::TextEditor::backgroundColourId, fieldGround);
    e.setColour (juce::TextEditor::textColourId, theme::tx);
    e.setColour (juce::TextEditor::outlineColourId, theme::hair2);
    e.setColour (juce::TextEditor::focusedOutlineColourId, theme::violet);
    e.setInputRestrictions (7, "0123456789.");
    const auto shown = text ? text() : juce::String();
    e.setText (shown.containsChar (' ') ? shown.upToFirstOccurrenceOf (" ", false, false) : shown, false);
    e.onReturnKey = [this] { endEdit (true); };
    e.onEscapeKey = [this] { endEdit (false); };
    e.onFocusLost = [this] { endEdit (false); };
    addAndMakeVisible (e);
    e.setBounds (getLocalBounds());
    e.selectAll();
    e.grabKeyboardFocus();
    repaint();
}

void DelayBlock::NumberField::endEdit (bool commit)
{
    const auto typed = typing != nullptr ? typing->getText() : juce::String();
    if (typing != nullptr)
    {
        // Detached first, so the focus loss that the removal causes finds no editor; deleted
        // later, as this may run inside the editor's own callback.
        std::shared_ptr<juce::TextEditor> gone (typing.release());
        removeChildComponent (gone.get());
        juce::MessageManager::callAsync ([gone] {});
        repaint();
    }
    if (commit && onCommit)
        onCommit (typed);
}

void DelayBlock::NumberField::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (fieldGround);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), h / 2.0f);
    g.setColour (theme::hair2);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), h / 2.0f, 1.0f);
    if (typing == nullptr && text)
    {
        g.setColour (hovered ? theme::tx : theme::txDim);
        drawTrackedText (g, text(), setFaceplateFont (loadFaceplateTypeface(), 13.0f), juce::Justification::centred,
                         getLocalBounds().toFloat(), 0.04f);
    }
}

void DelayBlock::NumberField::mouseDown (const juce::MouseEvent& e)
{
    if (! popups.press (*this, e) && onDrag)
        onDrag (0, 0.0f);
}

void DelayBlock::NumberField::mouseDrag (const juce::MouseEvent& e)
{
    if (! popups.held() && onDrag)
        onDrag (1, static_cast<float> (-juce::roundToInt (e.position.y - e.mouseDownPosition.y)));
}

void DelayBlock::NumberField::mouseUp (const juce::MouseEvent& e)
{
    if (popups.release())
        return;
    if (onDrag)
        onDrag (2, 0.0f);
    if (e.getNumberOfClicks() >= 2)
        beginEdit();
}

void DelayBlock::NumberField::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void DelayBlock::NumberField::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

//==============================================================================
DelayBlock::DelayBlock (AmpProcessor& p)
    : BlockFrame ("Delay", 1),
      clock ([] { return juce::Time::getMillisecondCounterHiRes(); }),
      processor (p),
      mix ("Mix", theme::violet, 0),
      reps ("Reps", theme::violet, 0),
      dark ("Dark", theme::violet, 0),
      offset ("Offset", theme::violet, 0)
{
    tap.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    startTimerHz (30);
    for (juce::Component* child : { static_cast<juce::Component*> (&comb), static_cast<juce::Component*> (&selector),
                                    static_cast<juce::Component*> (&mix), static_cast<juce::Component*> (&reps),
                                    static_cast<juce::Component*> (&dark), static_cast<juce::Component*> (&offset),
                                    static_cast<juce::Component*> (&timeField) })
        addAndMakeVisible (child);
    addChildComponent (tap);
    tap.setVisible (isStandalone());
    tap.onTap = [this] { handleTap(); };
    if (auto* on = p.parameter ("delay_on"))
        attachPower (*on);

    std::vector<VoicingSelector::Item> items;
    if (auto* division = dynamic_cast<juce::AudioParameterChoice*> (p.parameter ("delay_div")))
        for (const auto& text : division->choices)
            items.push_back ({ text });
    items.push_back ({ "FREE", 0, true });
    selector.setItems (std::move (items));
    selector.boxed = false;
    selector.fontHeight = 12.0f;
    selector.tracking = 0.1f;
    selector.colourOverride = theme::lilac;

    struct Dress
    {
        Knob& knob;
        const char* id;
        std::function<juce::String (double)> text;
        const char* tooltip;
    };
    const Dress dresses[] {
        { mix, "delay_mix", [] (double v) { return whole (v) + "%"; },
          "MIX:   how loud the echoes ride over the dry, which stays untouched" },
        { reps, "delay_repeats", [] (double v) { return whole (v); },
          "REPS:   how much of every echo comes back for another, in percent" },
        { dark, "delay_dark", [] (double v) { return whole (v); },
          "DARK:   how much darker every repeat comes back, in percent" },
        { offset, "delay_offset", [] (double v) { return (wholeNumber (v) > 0 ? "+" : "") + whole (v); },
          "OFFSET:   one side's repeats held back against the other's, in ms: the delay's stereo" },
    };
    mix.fader = true;
    mix.setSliderStyle (juce::Slider::LinearVertical);
    for (const auto& d : dresses)
    {
        dressEffectKnob (d.knob, d.text, d.tooltip, 10.0f, 0.06f, 13);
        if (auto* parameter = p.parameter (d.id))
            sliders.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, d.knob));
    }

    const auto attach = [&p] (const char* id, std::function<void (float)> onChange) {
        auto* parameter = p.parameter (id);
        return parameter != nullptr ? std::make_unique<juce::ParameterAttachment> (*parameter, std::move (onChange))
                                    : nullptr;
    };
    syncAttachment = attach ("delay_sync", [this] (float) { refreshTimeControls(); });
    divAttachment = attach ("delay_div", [this] (float) { refreshTimeControls(); });
    bpmAttachment = attach ("delay_bpm", [this] (float) { timeField.repaint(); });
    timeAttachment = attach ("delay_time_ms", [this] (float) { timeField.repaint(); });
    hostAttachment = attach ("delay_host_tempo", [this] (float) { refreshTimeControls(); });

    selector.onClick = [this] { showTimeMenu(); };
    timeField.text = [this] { return timeText(); };
    timeField.onDrag = [this] (int phase, float delta) { dragTime (phase, delta); };
    timeField.onCommit = [this] (const juce::String& text) { commitTypedTime (text); };
    comb.onPaint = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintComb (g, area); };
    comb.onMenu = [this] { showPlaceMenu(); };
    refreshTimeControls();
}

DelayBlock::~DelayBlock()
{
    stopTimer();
    closeTapEdit();
}

float DelayBlock::plain (const char* id) const { return plainValue (processor.parameter (id)); }

bool DelayBlock::isStandalone() const noexcept
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

std::optional<float> DelayBlock::usesHostTempo() const
{
    const auto tempo = processor.renderChain().hostTempo();
    if (synced() && plain ("delay_host_tempo") > 0.5f && tempo > 0.0f)
        return tempo;
    return std::nullopt;
}

void DelayBlock::closeTapEdit()
{
    if (! tapEdit)
        return;
    tapEdit = false;
    auto& workspace = processor.workspace();
    if (! workspace.isBusy())
        workspace.endEdit();
}

void DelayBlock::layoutBody (juce::Rectangle<int> body)
{
    placeHeaderSelector (*this, selector);

    const auto x = body.getX(), y = body.getY(), w = body.getWidth(), h = body.getHeight();
    const auto [left, r] = placeMixFader (mix, body);

    const auto k = std::min (h, 59);
    const auto third = r / 3;
    const auto repsWidth = std::min (r, third);
    const auto darkWidth = std::min (r - repsWidth, third);
    reps.setBounds (left, y, repsWidth, k);
    dark.setBounds (left + repsWidth, y, darkWidth, k);
    offset.setBounds (left + repsWidth + darkWidth, y, r - repsWidth - darkWidth, k);
    for (auto* knob : { &reps, &dark, &offset })
    {
        knob->valueRowOverlap = 6;
        knob->resized();
    }

    auto rest = h - k;
    const auto gap = std::min (rest, 3);
    rest -= gap;
    const auto fieldY = y + k + gap;
    const auto fieldHeight = std::min (rest, 22);
    rest -= fieldHeight;
    if (tap.isVisible())
    {
        const auto tapWidth = std::min (
            r, juce::roundToInt (trackedTextWidth ("TAP", setFaceplateFont (loadFaceplateTypeface(), 13.0f), 0.08f) + 20.0f));
        tap.setBounds (x + w - tapWidth, fieldY, tapWidth, fieldHeight);
        timeField.setBounds (left, fieldY, r - tapWidth - std::min (r - tapWidth, 4), fieldHeight);
    }
    else
        timeField.setBounds (left, fieldY, r, fieldHeight);

    const auto combGap = std::min (rest, 6);
    comb.setBounds (left, fieldY + fieldHeight + combGap, r, rest - combGap);
    for (juce::Component* c : { static_cast<juce::Component*> (&reps), static_cast<juce::Component*> (&dark),
                                static_cast<juce::Component*> (&offset), static_cast<juce::Component*> (&timeField),
                                static_cast<juce::Component*> (&tap) })
        c->toFront (false);
}

void DelayBlock::refreshTimeControls()
{
    selector.selected = synced() ? juce::jlimit (0, 12, juce::roundToInt (plain ("delay_div"))) : 13;
    selector.repaint();
    timeField.repaint();
    tap.setEnabled (synced());
    tap.setTooltip (synced() ? "TAP: the block's own BPM, from the last few taps" : "TAP counts a BPM, and the time is FREE");
    tap.repaint();
    resized();
}

juce::String DelayBlock::timeText() const
{
    if (const auto host = usesHostTempo())
        return "HOST " + whole (*host);
    if (synced())
        return whole (plain ("delay_bpm")) + " BPM";
    return whole (plain ("delay_time_ms")) + " MS";
}

void DelayBlock::dragTime (int phase, float delta)
{
    if (usesHostTempo())
        return;
    const bool bpm = synced();
    auto* attachment = bpm ? bpmAttachment.get() : timeAttachment.get();
    auto* parameter = processor.parameter (bpm ? "delay_bpm" : "delay_time_ms");
    if (attachment == nullptr || parameter == nullptr)
        return;
    if (phase == 0)
    {
        dragStart = parameter->convertFrom0to1 (parameter->getValue());
        attachment->beginGesture();
    }
    else if (phase == 1)
        attachment->setValueAsPartOfGesture (dragStart + delta * (bpm ? 0.25f : 2.0f));
    else
        attachment->endGesture();
}

void DelayBlock::commitTypedTime (const juce::String& text)
{
    if (usesHostTempo())
        return;
    const auto value = leadingNumber (text.trimStart()).value_or (0.0);
    if (! (value > 0.0))
        return;
    if (auto* attachment = synced() ? bpmAttachment.get() : timeAttachment.get())
        attachment->setValueAsCompleteGesture (static_cast<float> (value));
}

void DelayBlock::handleTap()
{
    if (! synced() || usesHostTempo())
        return;
    const auto now = clock();
    if (! tapping || now - lastTap > tapGapMs)
    {
        closeTapEdit();
        auto& workspace = processor.workspace();
        if (! workspace.isBusy())
        {
            workspace.beginEdit ("Tap tempo");
            tapEdit = true;
        }
        if (! tapping)
        {
            tapIntervals.clear();
            tapping = true;
            lastTap = now;
            return;
        }
    }
    const auto d = now - lastTap;
    if (d > tapGapMs)
    {
        tapIntervals.clear();
        tapping = true;
        lastTap = now;
        return;
    }
    tapIntervals.push_back (d);
    if (tapIntervals.size() > 4)
        tapIntervals.erase (tapIntervals.begin());
    double mean = 0.0;
    for (const auto interval : tapIntervals)
        mean += interval / static_cast<double> (tapIntervals.size());
    tapping = true;
    lastTap = now;
    if (mean > 0.0 && bpmAttachment != nullptr)
    {
        const auto bpm = 60000.0 / mean;
        if (bpm > 0.0)
            bpmAttachment->setValueAsCompleteGesture (static_cast<float> (juce::jlimit (40.0, 240.0, std::round (bpm))));
    }
}

juce::PopupMenu DelayBlock::timeMenu() const
{
    juce::PopupMenu menu;
    const auto division = juce::jlimit (0, 12, juce::roundToInt (plain ("delay_div")));
    for (int i = 0; i < 13 && i < static_cast<int> (selector.items.size()); ++i)
    {
        juce::PopupMenu::Item item (selector.items[static_cast<std::size_t> (i)].label);
        menu.addItem (item.setID (i + 1).setTicked (synced() && i == division).setColour (theme::lilac));
    }
    menu.addSeparator();
    menu.addItem (juce::PopupMenu::Item ("FREE").setID (freeItem).setTicked (! synced()).setColour (theme::lilac));
    if (! isStandalone())
    {
        menu.addSectionHeader ("TEMPO");
        const auto tempo = processor.renderChain().hostTempo();
        const auto host = tempo > 0.0f ? "HOST  " + fixedText (tempo, 1) + " BPM" : juce::String ("HOST  (no tempo)");
        const bool followsHost = plain ("delay_host_tempo") > 0.5f;
        menu.addItem (juce::PopupMenu::Item (host).setID (hostItem).setTicked (followsHost).setColour (theme::lilac));
        menu.addItem (juce::PopupMenu::Item ("OWN  " + whole (plain ("delay_bpm")) + " BPM")
                          .setID (ownItem)
                          .setTicked (! followsHost)
                          .setColour (theme::lilac));
    }
    return menu;
}

void DelayBlock::showTimeMenu()
{
    onfirst::show (timeMenu(), &selector, juce::PopupMenu::Options().withTargetComponent (&selector),
                   [safe = juce::Component::SafePointer<DelayBlock> (this)] (int result) {
                       if (safe != nullptr)
                           safe->takeTimeMenuResult (result);
                   });
}

void DelayBlock::takeTimeMenuResult (int result)
{
    const auto write = [] (juce::ParameterAttachment* attachment, float value) {
        if (attachment != nullptr)
            attachment->setValueAsCompleteGesture (value);
    };
    if (result <= 0)
        return;
    if (result == freeItem)
        write (syncAttachment.get(), 0.0f);
    else if (result == hostItem)
        write (hostAttachment.get(), 1.0f);
    else if (result == ownItem)
        write (hostAttachment.get(), 0.0f);
    else
    {
        write (divAttachment.get(), static_cast<float> (result - 1));
        if (! synced())
            write (syncAttachment.get(), 1.0f);
    }
}

void DelayBlock::showPlaceMenu()
{
    if (onMenu)
    {
        onMenu();
        return;
    }
    auto* place = processor.parameter ("delay_place");
    if (place == nullptr)
        return;
    juce::PopupMenu menu;
    addPlaceItems (menu, *place);
    const auto at = juce::Desktop::getMousePosition();
    onfirst::show (menu, &comb, juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 0, 0 }),
                   [safe = juce::Component::SafePointer<DelayBlock> (this), place] (int result) {
                       if (safe != nullptr)
                           applyPlaceResult (*place, result);
                   });
}

void DelayBlock::timerCallback()
{
    if (tapEdit && tapping && clock() - lastTap > tapGapMs)
    {
        tapping = false;
        tapIntervals.clear();
        closeTapEdit();
    }
    if (tap.flash > 0.0f)
    {
        tap.flash = tap.flash < 0.05f ? 0.0f : tap.flash * 0.8f;
        tap.repaint();
    }
    if (! showsOnScreen (comb))
        return;

    const auto t = usesHostTempo().value_or (0.0f);
    if (std::abs (t - lastHostTempo) > 1.0e-6f)
    {
        lastHostTempo = t;
        timeField.setMouseCursor (t > 0.0f ? juce::MouseCursor::NormalCursor : juce::MouseCursor::UpDownResizeCursor);
        timeField.repaint();
    }
    const auto input = isPowered() ? processor.renderChain().delayInputPeak() : 0.0f;
    levelEnvelope = levelEnvelope < input ? input : 0.72f * levelEnvelope;
    levelIndex = (levelIndex + 1) % static_cast<int> (levels.size());
    levels[static_cast<std::size_t> (levelIndex)] = levelEnvelope;
    // The bars follow the level history, the smoothed delay time and the knobs: a comb whose
    // input is silent and whose time rests draws the same bars tick after tick.
    CombShown now;
    now.count = combBars (comb.getLocalBounds().toFloat(), now.bars);
    if (askedComb.changesTo (now))
        comb.repaint();
}

int DelayBlock::combBars (juce::Rectangle<float> area, std::array<CombBar, 49>& bars) const
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto time = std::max (processor.renderChain().delayTimeShown(), 1.0f);
    const auto shift = processor.renderChain().delayOffsetShown();
    const auto repeats = std::max (plain ("delay_repeats") / 100.0f, 0.0f);
    const auto darkness = plain ("delay_dark") / 100.0f;
    const auto weight = 0.3f + 0.65f * plain ("delay_mix") / 100.0f;

    const auto innerW = std::max (w - 12.0f, 0.0f), innerH = std::max (h - 16.0f, 0.0f);
    const auto left = x + 6.0f, right = left + innerW, base = y + 8.0f + innerH;
    const auto window = std::max (3.5f * time, 2000.0f);
    const auto shape = [] (float e) { return e < 0.0f ? 0.0f : std::pow (std::min (e, 1.0f), 0.4f); };

    int n = 0;
    const auto l0 = shape (levels[static_cast<std::size_t> (levelIndex)]);
    const auto dryHeight = (0.2f * l0 + 0.25f) * innerH;
    bars[static_cast<std::size_t> (n++)] = { { left, base - dryHeight, 2.0f, dryHeight }, 1.0f, withAlpha (theme::spectrum, 0.6f * l0 + 0.25f), CombBar::dry };

    const auto dim = theme::violet.interpolatedWith (juce::Colour (0xff3a3350u), 0.85f);
    const auto s = shift / window * innerW;
    for (int i = 1; i <= 24; ++i)
    {
        const auto gain = std::pow (repeats, static_cast<float> (i - 1));
        const auto a = weight * gain;
        if (a < 0.02f)
            break;
        const auto echoMs = time * static_cast<float> (i);
        const auto ex = left + echoMs / window * innerW;
        if (ex > right)
            break;
        const auto ticksBack = static_cast<int> (std::nearbyint (echoMs / 1000.0f * 30.0f));
        const auto fed = ticksBack <= 255 ? levels[static_cast<std::size_t> ((levelIndex - ticksBack + 256) % 256)] : 0.0f;
        const auto p = gain * shape (fed);
        const auto hb = (1.0f + 0.18f * p) * a * innerH;
        if (std::abs (shift) > 0.05f)
            bars[static_cast<std::size_t> (n++)] = { { ex + s - 1.0f, base - hb, 2.0f, hb }, 1.0f, withAlpha (theme::lilac, 0.45f * p + 0.3f), CombBar::otherSide };
        const auto tint = theme::violet.interpolatedWith (dim, juce::jlimit (0.0f, 1.0f, 0.3f * static_cast<float> (i) * darkness));
        bars[static_cast<std::size_t> (n++)] = { { ex - 1.25f, base - hb, 2.5f, hb }, 1.25f, withAlpha (tint, 0.45f * p + 0.55f), CombBar::echo };
    }
    return n;
}

void DelayBlock::paintComb (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (fieldGround);
    g.fillRoundedRectangle (area, 5.0f);
    std::array<CombBar, 49> bars;
    const auto n = combBars (area, bars);
    for (int i = 0; i < n; ++i)
    {
        const auto& bar = bars[static_cast<std::size_t> (i)];
        g.setColour (bar.colour);
        g.fillRoundedRectangle (bar.area, bar.corner);
    }
    g.setColour (theme::hair2);
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, std::max (area.getWidth() - 1.0f, 0.0f),
                            std::max (area.getHeight() - 1.0f, 0.0f), 5.0f, 1.0f);
}
} // namespace kestruneamp
