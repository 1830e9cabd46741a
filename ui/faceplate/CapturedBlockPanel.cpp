#include "CapturedBlockPanel.h"

#include "BlockBinders.h"
#include "HeatColours.h"
#include "NightPanel.h"
#include "capture/CapturedBlock.h"
#include "kit/BlockMenu.h"
#include "kit/DisplayProvider.h"
#include "kit/FaceFocus.h"
#include "kit/FaceplateTypeface.h"
#include "kit/ParameterGesture.h"
#include "DevicePicture.h"
#include "kit/LiveSpectrum.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"
#include "kit/OnScreen.h"
#include "processor/AmpProcessor.h"
#include "processor/ChannelMemory.h"
#include "processor/ControlPosition.h"
#include "tables/Palette.h"

#include <cmath>
#include <complex>
#include <tuple>

namespace kestruneamp
{
namespace
{
// The shared palette under the names the AMP block's painting uses.
namespace colours
{
const juce::Colour& orange = theme::orange;
const juce::Colour& greyLavender = theme::txDim;
const juce::Colour& dimGrey = theme::txFaint;
const juce::Colour& plum = theme::capTop;
const juce::Colour& pageBlack = theme::panel;
const juce::Colour& nightBlack = theme::bezel;
const juce::Colour& violetRule = theme::hair2;
const juce::Colour theaterGround { 0xff060609u };
} // namespace colours

const juce::String pictureNames[] = { "SHAPE", "ENVELOPE", "TRANSFER", "TONE", "WAVE", "DEVICE", "PHOTO", "EQ" };
const juce::String smoothTip = "SMOOTH: between two captures both play, mixed by angle (2x CPU while between)";
const juce::String stepTip = "STEP: the dial lands on the captured positions; settled, one model runs";
const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
const juce::String positionJoin = "   " + dot + "   ";
constexpr int theaterStyle = 0x100; // a top-level window with a drop shadow

juce::Font font13()
{
    return setFaceplateFont (loadFaceplateTypeface(), 13.0f);
}

float tracked (const juce::String& text, float tracking)
{
    return trackedTextWidth (text, font13(), tracking);
}

int smoothTagWidth()
{
    return static_cast<int> (std::ceil (tracked ("SMOOTH", 0.06f))) + 42;
}

// Writes a parameter through its attachment as one complete gesture.
void writeGesture (juce::ParameterAttachment* attachment, float value)
{
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture (value);
}

float realValue (const juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

const wendmark::rigplayer::RigUnit* loadedUnit (const core::CapturedBlock& block)
{
    const auto& applied = block.player().appliedUnit();
    return applied.active ? &applied.unit : nullptr;
}

// The loaded unit's first stepped dial (a control of role gain), or null.
const wendmark::rigplayer::Control* dialControl (const wendmark::rigplayer::RigUnit* unit)
{
    if (unit != nullptr)
        for (const auto& control : unit->captures.controls)
            if (control.role == wendmark::rigplayer::Control::gain)
                return &control;
    return nullptr;
}

juce::String boostValueText (float value)
{
    const auto n = static_cast<int> (std::lround (value));
    return n > 0 ? "+" + juce::String (n) : juce::String (n);
}
} // namespace

//==============================================================================
// Tags

CapturedBlockPanel::PageTag::~PageTag() = default;
CapturedBlockPanel::ExpandTag::~ExpandTag() = default;
CapturedBlockPanel::HalfTag::~HalfTag() = default;
CapturedBlockPanel::SmoothTag::~SmoothTag() = default;

void CapturedBlockPanel::PageTag::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick (localPointToGlobal (juce::Point<int> (0, getHeight())));
}

void CapturedBlockPanel::PageTag::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));
    g.setColour (colours::pageBlack.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
    g.setColour (colours::violetRule);
    g.drawRoundedRectangle (r, r.getHeight() / 2.0f, 1.0f);

    g.setColour (colours::greyLavender);
    if (w - 15.0f > 0.0f)
        drawTrackedText (g, text, font13(), juce::Justification::centred, { 0.5f, 0.5f, w - 15.0f, h - 1.0f }, 0.12f);
    const float x0 = w - 13.5f, y0 = h / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (x0 - 3.0f, y0 - 1.0f);
    chevron.lineTo (x0, y0 + 2.0f);
    chevron.lineTo (x0 + 3.0f, y0 - 1.0f);
    g.strokePath (chevron, juce::PathStrokeType (1.0f));
}

void CapturedBlockPanel::ExpandTag::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void CapturedBlockPanel::ExpandTag::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (colours::nightBlack.withAlpha (static_cast<juce::uint8> (0xcc)));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);

    g.setColour (colours::orange);
    const float left = (w - 11.0f) / 2.0f, top = (h - 9.0f) / 2.0f;
    const float arm = 3.5f, rise = 3.0f;
    for (const auto& [cx, cy, sx, sy] : { std::array<float, 4> { left, top, 1.0f, 1.0f },
                                          std::array<float, 4> { left + 11.0f, top, -1.0f, 1.0f },
                                          std::array<float, 4> { left, top + 9.0f, 1.0f, -1.0f },
                                          std::array<float, 4> { left + 11.0f, top + 9.0f, -1.0f, -1.0f } })
    {
        // sx, sy point from the box's corner into the box.
        juce::Path bracket;
        if (! expanded)
        {
            bracket.startNewSubPath (cx + sx * arm, cy);
            bracket.lineTo (cx, cy);
            bracket.lineTo (cx, cy + sy * rise);
        }
        else
        {
            const float ix = cx + sx * arm, iy = cy + sy * rise;
            bracket.startNewSubPath (ix - sx * arm, iy);
            bracket.lineTo (ix, iy);
            bracket.lineTo (ix, iy - sy * rise);
        }
        g.strokePath (bracket, juce::PathStrokeType (1.3f));
    }
}

void CapturedBlockPanel::HalfTag::mouseDown (const juce::MouseEvent&)
{
    half = ! half;
    repaint();
    if (onClick)
        onClick();
}

void CapturedBlockPanel::HalfTag::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (colours::nightBlack.withAlpha (static_cast<juce::uint8> (0xcc)));
    g.fillRoundedRectangle (area, area.getHeight() / 2.0f);
    g.setColour (half ? colours::orange : colours::greyLavender);
    drawTrackedText (g, "1/2", font13(), juce::Justification::centred, area, 0.04f);
}

void CapturedBlockPanel::SmoothTag::mouseDown (const juce::MouseEvent&)
{
    on = ! on;
    repaint();
    if (onClick)
        onClick();
}

void CapturedBlockPanel::SmoothTag::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (colours::nightBlack.withAlpha (static_cast<juce::uint8> (0xcc)));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);

    const float s = std::min (std::max (w - 6.0f, 0.0f), 26.0f);
    const float trackHeight = std::max (h - 7.0f, 0.0f);
    g.setColour (juce::Colour (0xff26262fu));
    g.fillRoundedRectangle (3.0f, 3.5f, s, trackHeight, (h - 7.0f) / 2.0f);

    const float d = h - 10.0f;
    const float x = on ? s + 1.5f - d : 4.5f;
    g.setColour (on ? juce::Colours::white : juce::Colour (0xff8a8a96u));
    g.fillEllipse (x, 3.5f + (trackHeight - d) / 2.0f, d, d);

    if (w - s - 12.0f > 0.0f)
    {
        g.setColour (on ? colours::orange : colours::greyLavender);
        drawTrackedText (g, "SMOOTH", font13(), juce::Justification::centredLeft, { s + 9.0f, 0.0f, w - s - 12.0f, h },
                         0.06f);
    }
}

//==============================================================================
// The theater

CapturedBlockPanel::ScopeTheater::ScopeTheater (AmpScopeFeed& feed, std::function<double (double)> response)
    : scope (feed, std::move (response))
{
}

void CapturedBlockPanel::ScopeTheater::mouseDown (const juce::MouseEvent&)
{
    if (onClose)
        onClose();
}

void CapturedBlockPanel::ScopeTheater::paint (juce::Graphics& g)
{
    g.fillAll (colours::theaterGround);
}

bool CapturedBlockPanel::ScopeTheater::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey
        || key.getModifiers().testFlags (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                         | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier))
        return false;
    if (onClose)
        onClose();
    return true;
}

void CapturedBlockPanel::ScopeTheater::resized()
{
    scope.setBounds (24, 24, std::max (getWidth() - 48, 0), std::max (getHeight() - 48, 0));
}

//==============================================================================
// Construction

CapturedBlockPanel::CapturedBlockPanel (AmpProcessor& owner, core::CapturedBlock& captured, juce::String title,
                                        juce::String parameterPrefix, int slot, SpectrumTap& firstTap,
                                        SpectrumTap& secondTap)
    : BlockFrame (std::move (title), 0),
      processor (owner),
      block (captured),
      prefix (std::move (parameterPrefix)),
      spectrumSlot (slot),
      tapA (firstTap),
      tapB (secondTap),
      eq (owner.parameters(), &owner.workspace(), firstTap, secondTap, [this] { return processor.getSampleRate(); }),
      gainKnob ({}, colours::orange, 0)
{
    bassChain = processor.getProduct().chainKind == 1;
    eq.showSpectrum = showSpectraFlag (processor.getProduct());
    eq.setStandard (bassChain ? 1 : 0, *this);

    addAndMakeVisible (deviceSelector);
    addAndMakeVisible (gainKnob);

    if (bassChain)
    {
        if (auto* wet = processor.parameter ("amp_blend_wet"))
        {
            blendRail = std::make_unique<GuardRail> (*wet, nullptr, 0.0f, 1.0f, false);
            bass::asBassAmount (*blendRail, "BLEND");
            blendRail->setTooltip ("BLEND: 100% AMP, 0% CLEAN LOWS");
            blendRail->onMenu = [this] (juce::Point<int>) { bass::openBlockMenu (processor.parameters(), *this, "AMP"); };
            addAndMakeVisible (*blendRail);
        }
    }

    deviceSelector.fontHeight = 16.0f;
    deviceSelector.tracking = 0.15f;
    deviceSelector.boxed = false;
    gainKnob.nameStrip = 0;
    gainKnob.heatArc = true;
    gainKnob.startAngle = juce::MathConstants<float>::pi * 7.0f / 6.0f;
    gainKnob.endAngle = juce::MathConstants<float>::pi * 17.0f / 6.0f;
    gainKnob.setRotaryParameters (gainKnob.startAngle, gainKnob.endAngle, true);

    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    auto& feed = processor.renderChain().published().ampScope;
    for (int mode = 0; mode < static_cast<int> (scopes.size()); ++mode)
    {
        auto scope = std::make_unique<DeviceScope> (feed, [this] (double hz) { return pictureResponse (hz); });
        scope->responseChanges = [this] { return eq.curve.responseChanges(); };
        scope->mode = mode;
        scope->showSpectra = eq.showSpectrum;
        scope->sampleRate = rate;
        if (mode == tonePicture)
        {
            scope->tap = &tapA;
            scope->wantedOrder = 11;
        }
        scope->setInterceptsMouseClicks (false, false);
        addChildComponent (*scope);
        scopes[static_cast<size_t> (mode)] = std::move (scope);
    }

    const auto stored = processor.parameters().state.getProperty (pictureId(), eqPicture);
    pictureMode = juce::jlimit (0, pictureCount - 1, static_cast<int> (stored));

    addChildComponent (expandTag);
    addChildComponent (pageTag);
    startTimerHz (30);
    tagFade = 0.0f;
    scope (wavePicture).half = halfTag.half;
    addChildComponent (halfTag);
    applyTagAlpha();

    expandTag.onClick = [this] {
        expanded = ! expanded;
        expandTag.expanded = expanded;
        expandTag.repaint();
        applyScopeResolution();
        resized();
        repaint();
    };
    pageTag.onClick = [this] (juce::Point<int> at) { showVizMenu (at); };
    eq.pictureHook = [this] { setPicture (nextPicture()); };
    if (blendRail == nullptr)
        eq.menuHook = [this] (juce::Point<int> at) { showVizMenu (at); };
    eq.afterReset = [this] { resetPositions(); };
    halfTag.onClick = [this] {
        scope (wavePicture).half = halfTag.half;
        repaint();
    };

    if (auto* mode = processor.parameter (prefix + "_eq_mode"))
        eqModeAttachment = std::make_unique<juce::ParameterAttachment> (*mode, [this] (float) {
            applyEqMode();
            resized();
            repaint();
        });
    if (auto* on = processor.parameter (prefix + "_on"))
        attachPower (*on);
    if (auto* device = processor.parameter (prefix + "_device"))
        deviceAttachment = std::make_unique<juce::ParameterAttachment> (*device, [this] (float v) {
            const auto d = static_cast<int> (std::lround (v));
            if (block.selectedIndex() != d)
                block.select (d);
            refreshDevice();
        });
    deviceSelector.onClick = [this] { showDeviceMenu(); };

    addChildComponent (boostKey);
    boostKey.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    boostKey.onClick = [this] {
        if (boostSelector == 0 || boostSelector == 1)
        {
            auto& slot = slots[static_cast<size_t> (boostSelector)];
            const int count = slot.descriptions.size();
            auto* parameter = processor.parameter (selectorParamId (prefix.toRawUTF8(), boostSelector));
            if (slot.attachment != nullptr && count > 0 && parameter != nullptr)
                slot.attachment->setValueAsCompleteGesture (
                    static_cast<float> ((static_cast<int> (std::lround (realValue (parameter))) + 1) % count));
        }
        else if (boostAttachment != nullptr)
            boostAttachment->setValueAsCompleteGesture (boostKey.latched ? 0.0f : 1.0f);
    };
    boostKey.onChoice = [this] { showBoostMenu(); };
    boostKey.onPopup = [this] { showBoostMenu(); };

    for (const char* text : { "-3", "0", "+3", "+6", "+9" })
        widestBoostText = std::max (widestBoostText, tracked (text, 0.06f));
    boostKey.choiceWidth = widestBoostText;
    boostKey.choiceTooltip = "BOOST OUTPUT:   how much louder the amp leaves while BOOST is on";

    if (auto* outBoost = processor.parameter ("out_boost"))
    {
        outBoostAttachment = std::make_unique<juce::ParameterAttachment> (*outBoost, [this] (float v) {
            const auto text = boostValueText (v);
            if (text != boostKey.choiceText)
            {
                boostKey.choiceText = text;
                boostKey.repaint();
            }
        });
        outBoostAttachment->sendInitialUpdate();
    }
    if (processor.parameter (prefix + "_gain") != nullptr)
        gainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters(),
                                                                                                 prefix + "_gain", gainKnob);
    gainKnob.showValueRow = true;
    gainKnob.valueField.setVisible (true);

    addAndMakeVisible (smoothTag);
    if (auto* smooth = processor.parameter (prefix + "_smooth"))
        smoothAttachment = std::make_unique<juce::ParameterAttachment> (*smooth, [this] (float v) {
            const bool on = v > 0.5f;
            smoothTag.on = on;
            gainKnob.snapToSteps = ! on;
            smoothTag.setTooltip (on ? smoothTip : stepTip);
            smoothTag.repaint();
        });
    smoothTag.onClick = [this] { writeGesture (smoothAttachment.get(), smoothTag.on ? 1.0f : 0.0f); };
    if (smoothAttachment != nullptr)
        smoothAttachment->sendInitialUpdate();
    if (deviceAttachment != nullptr)
        deviceAttachment->sendInitialUpdate();
    refreshDevice();
}

CapturedBlockPanel::~CapturedBlockPanel()
{
    closeTheater();
    stopTimer();
    deviceAttachment.reset();
    gainAttachment.reset();
    for (auto& attachment : toneAttachments)
        attachment.reset();
    for (auto& slot : slots)
        slot.attachment.reset();
    smoothAttachment.reset();
    boostAttachment.reset();
    outBoostAttachment.reset();
    eqModeAttachment.reset();
    // The children leave while every member is here: each child that leaves a showing panel calls
    // childrenChanged, which sets all three tags' alpha, and left among the members they would go
    // one by one after this body, the page tag before the expand and half tags.
    removeAllChildren();
    membersGoing = true;
}

//==============================================================================
// Device

const device::DeviceLibrary::Item* CapturedBlockPanel::currentItem() const
{
    return findMenuItem (tree, currentDeviceIndex (processor));
}

void CapturedBlockPanel::refreshDevice()
{
    ++refreshes;
    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    for (auto& s : scopes)
        s->sampleRate = rate;

    const auto* unit = loadedUnit (block);
    const auto* dial = dialControl (unit);
    const int dialPositions = dial != nullptr ? static_cast<int> (dial->values.size()) : 0;

    tree = device::DeviceLibrary::buildFolders (block.devices());
    const int c = currentDeviceIndex (processor);
    const auto* item = currentItem();

    std::vector<VoicingSelector::Item> items;
    if (item != nullptr)
        items.push_back ({ item->title, block.devices().getReference (c).toneType, false });
    deviceSelector.setItems (std::move (items));
    deviceSelector.selected = 0;
    deviceSelector.repaint();

    if (item != nullptr && item->devices.size() > 1)
        showChannels (item->labels, item->devices.indexOf (c));
    else
        showChannels ({}, -1);

    deviceName = {};
    deviceLoaded = unit != nullptr;
    if (unit != nullptr)
    {
        const auto make = juce::String (unit->gear.make).trim(), model = juce::String (unit->gear.model).trim();
        deviceName = make.isEmpty() ? model : make + " " + model;
    }

    const auto circuit = parseCircuit (unit != nullptr ? juce::String (unit->circuit) : juce::String());
    const auto& devices = block.devices();
    const device::DeviceLibrary::Pack* pack = nullptr;
    if (! devices.isEmpty())
    {
        const auto* d = processor.parameter (prefix + "_device");
        const auto index = juce::jlimit (0, devices.size() - 1, static_cast<int> (std::lround (realValue (d))));
        pack = &devices.getReference (index);
    }
    const auto plate = plateLines (pack, unit, dial != nullptr ? juce::String (dial->name) : juce::String());
    const auto photo = pack != nullptr ? devicePhoto (*pack) : juce::Image();

    // Every scope holds the same plate; each repaints for what changed, and always for the photo.
    for (auto& s : scopes)
    {
        if (s->circuit != circuit)
        {
            s->circuit = circuit;
            s->repaint();
        }
        if (s->headingLines != plate.heading)
        {
            s->headingLines = plate.heading;
            s->repaint();
        }
        if (s->factLines != plate.facts)
        {
            s->factLines = plate.facts;
            s->repaint();
        }
        s->photoImage = photo;
        s->repaint();
    }

    if (! scope (photoPicture).photoImage.isValid() && pictureMode == photoPicture)
        setPicture (devicePicture);

    if (gainKnob.steps != dialPositions)
    {
        gainKnob.steps = dialPositions;
        gainKnob.repaint();
    }
    const auto dialName = dial != nullptr ? juce::String (dial->name).toUpperCase() : juce::String();
    const auto tip = dialName.isNotEmpty() ? dialName : juce::String ("GAIN");
    gainKnob.setTooltip (tip);
    gainKnob.valueField.setTooltip (tip);

    buildSelectors();
    const bool channels = item != nullptr && item->devices.size() > 1;
    if (channelLever != nullptr && ! channels && leverSelector < 0)
    {
        removeChildComponent (channelLever.get());
        channelLever.reset();
    }
    buildToneSwitches();
    applyEqMode();
    resized();
    repaint();
}

void CapturedBlockPanel::showChannels (const juce::StringArray& names, int index)
{
    if (names.size() < 2)
    {
        if (leverSelector < 0 && channelLever != nullptr)
        {
            removeChildComponent (channelLever.get());
            channelLever.reset();
        }
        return;
    }

    if (channelLever == nullptr || channelLever->places != names.size())
    {
        if (channelLever != nullptr)
            removeChildComponent (channelLever.get());
        channelLever = std::make_unique<ChannelLever> (names.size());
        addAndMakeVisible (*channelLever);
    }
    channelLever->onChange = [this] (int i) { onLeverChannel (i); };
    channelLever->select (names, index);
    channelLever->resized();
    channelLever->repaint();
    juce::StringArray upper;
    for (const auto& name : names)
        upper.add (name.toUpperCase());
    channelLever->setTooltip ("CHANNEL: " + upper.joinIntoString (positionJoin));
}

void CapturedBlockPanel::onLeverChannel (int index)
{
    tree = device::DeviceLibrary::buildFolders (block.devices());
    const auto* item = currentItem();
    if (item != nullptr && index >= 0 && index < item->devices.size())
        changeDevice (item->devices[index]);
}

void CapturedBlockPanel::changeDevice (int device)
{
    if (selectDeviceChannel (processor, device))
        refreshDevice();
}

void CapturedBlockPanel::showDeviceMenu()
{
    tree = device::DeviceLibrary::buildFolders (block.devices());
    const auto* current = currentItem();
    const auto& devices = block.devices();

    juce::PopupMenu menu;
    auto ids = std::make_shared<juce::Array<int>>();
    bool hasEntry = false;
    const auto addItem = [&] (juce::PopupMenu& into, const device::DeviceLibrary::Item& item) {
        const int device = rememberedChannel (processor, item);
        const int tone = device >= 0 ? devices.getReference (device).toneType : 0;
        juce::PopupMenu::Item entry (item.title);
        entry.itemID = ids->size() + 1;
        entry.colour = heatColour (tone);
        entry.isTicked = &item == current;
        into.addItem (entry);
        ids->add (device);
    };
    std::function<bool (juce::PopupMenu&, const device::DeviceLibrary::Folder&)> addFolder =
        [&] (juce::PopupMenu& into, const device::DeviceLibrary::Folder& folder) {
            juce::PopupMenu sub;
            bool inside = false;
            for (const auto& item : folder.items)
            {
                addItem (sub, item);
                inside = inside || &item == current;
            }
            for (const auto& child : folder.children)
                inside = addFolder (sub, child) || inside;
            into.addSubMenu (folder.name, sub, true, nullptr, inside);
            return inside;
        };

    for (const auto& item : tree.factory)
    {
        addItem (menu, item);
        hasEntry = true;
    }
    if (! tree.user.empty() && hasEntry)
        menu.addSeparator();
    for (const auto& item : tree.user)
    {
        addItem (menu, item);
        hasEntry = true;
    }
    if (! tree.folders.empty() && hasEntry)
        menu.addSeparator();
    for (const auto& folder : tree.folders)
    {
        addFolder (menu, folder);
        hasEntry = true;
    }
    if (! hasEntry)
        return;

    onfirst::show (menu, &deviceSelector, juce::PopupMenu::Options().withTargetComponent (&deviceSelector),
                   [safe = juce::Component::SafePointer<CapturedBlockPanel> (this), ids] (int k) {
                       if (safe == nullptr || k <= 0 || k > ids->size())
                           return;
                       safe->changeDevice ((*ids)[k - 1]);
                   });
}

//==============================================================================
// Selectors, tone switches and the boost key

void CapturedBlockPanel::setSelector (int slot, int choice)
{
    writeGesture (slots[static_cast<size_t> (slot)].attachment.get(), static_cast<float> (choice));
}

void CapturedBlockPanel::buildSelectors()
{
    const auto selectors = block.selectors();
    const auto isBoost = [&] (int i) {
        return i < selectors.size() && selectors.getReference (i).name.trim().equalsIgnoreCase ("boost");
    };
    boostSelector = isBoost (0) ? 0 : (isBoost (1) ? 1 : -1);

    leverSelector = -1;
    if (bassChain)
    {
        const auto* item = currentItem();
        const auto fits = [&] (int i) {
            const int n = selectors.getReference (i).choices.size();
            return n >= 2 && n <= 4;
        };
        if ((item == nullptr || item->devices.size() <= 1) && ! selectors.isEmpty())
        {
            if (boostSelector != 0 && fits (0))
                leverSelector = 0;
            else if (selectors.size() >= 2 && boostSelector != 1 && fits (1))
                leverSelector = 1;
        }
    }

    boostAttachment.reset();
    if (boostSelector < 0)
    {
        boostAvailable = block.selectedId().isNotEmpty() && ! bassChain;
        if (boostAvailable)
        {
            boostKey.setTooltip ("BOOST:   two captures up the GAIN dial, past its top 3 dB harder a step");
            if (auto* boost = processor.parameter (prefix + "_boost"))
            {
                boostAttachment = std::make_unique<juce::ParameterAttachment> (*boost, [this] (float v) {
                    if (boostKey.latched != (v > 0.5f))
                    {
                        boostKey.latched = v > 0.5f;
                        boostKey.repaint();
                    }
                });
                boostAttachment->sendInitialUpdate();
            }
        }
    }
    else
        boostAvailable = ! bassChain;

    for (int i = 0; i < 2; ++i)
    {
        auto& slot = slots[static_cast<size_t> (i)];
        slot.attachment.reset();
        if (slot.vswitch != nullptr)
            removeChildComponent (slot.vswitch.get());
        if (slot.toggle != nullptr)
            removeChildComponent (slot.toggle.get());
        slot.vswitch.reset();
        slot.toggle.reset();
        slot.zone = {};
        slot.caption = {};
        slot.descriptions.clear();
        slot.offOn = false;
        if (i >= selectors.size())
            continue;

        const auto& selector = selectors.getReference (i);
        slot.caption = selector.name.toUpperCase();
        for (const auto& choice : selector.choices)
            slot.descriptions.add (choice.toUpperCase());
        slot.offOn = slot.descriptions == juce::StringArray ("OFF", "ON");
        const auto tip = slot.caption + ":   " + slot.descriptions.joinIntoString (positionJoin);
        auto* parameter = processor.parameter (selectorParamId (prefix.toRawUTF8(), i));
        if (parameter == nullptr)
            continue;

        if (i == boostSelector)
        {
            boostKey.setTooltip (tip);
            slot.attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float v) {
                const bool lit = std::lround (v) > 0;
                if (boostKey.latched != lit)
                {
                    boostKey.latched = lit;
                    boostKey.repaint();
                }
            });
            slot.attachment->sendInitialUpdate();
        }
        else if (i == leverSelector)
        {
            if (channelLever != nullptr)
                removeChildComponent (channelLever.get());
            channelLever = std::make_unique<ChannelLever> (selector.choices.size());
            channelLever->onChange = [this, i] (int choice) { setSelector (i, choice); };
            channelLever->select (selector.choices, 0);
            channelLever->resized();
            channelLever->repaint();
            channelLever->setTooltip (tip);
            addAndMakeVisible (*channelLever);
            slot.attachment = std::make_unique<juce::ParameterAttachment> (
                *parameter, [this, choices = selector.choices] (float v) {
                    if (channelLever == nullptr)
                        return;
                    const int c = juce::jlimit (0, std::max (choices.size() - 1, 0), static_cast<int> (std::lround (v)));
                    channelLever->select (choices, c);
                    channelLever->resized();
                    channelLever->repaint();
                });
            slot.attachment->sendInitialUpdate();
        }
        else
        {
            juce::Component* shown = nullptr;
            if (bassChain)
            {
                slot.toggle = std::make_unique<ToggleSwitch>();
                slot.toggle->compact = true;
                slot.toggle->captionLeft = true;
                slot.toggle->caption = slot.caption;
                slot.toggle->labels = slot.descriptions;
                slot.toggle->setTooltip (tip);
                slot.toggle->onChange = [this, i] (int choice) { setSelector (i, choice); };
                shown = slot.toggle.get();
            }
            else
            {
                slot.vswitch = std::make_unique<VSwitch>();
                slot.vswitch->colour = colours::orange;
                slot.vswitch->labels = slot.descriptions;
                slot.vswitch->setTooltip (tip);
                slot.vswitch->onChange = [this, i] (int choice) { setSelector (i, choice); };
                shown = slot.vswitch.get();
            }
            addAndMakeVisible (*shown);
            const int count = selector.choices.size();
            slot.attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this, i, count] (float v) {
                const int c = juce::jlimit (0, std::max (count - 1, 0), static_cast<int> (std::lround (v)));
                auto& s = slots[static_cast<size_t> (i)];
                if (s.toggle != nullptr)
                {
                    const int p = juce::jlimit (0, std::max (s.toggle->labels.size() - 1, 0), c);
                    if (p != s.toggle->index)
                    {
                        s.toggle->index = p;
                        s.toggle->repaint();
                    }
                }
                if (s.vswitch != nullptr)
                {
                    const int p = juce::jlimit (0, std::max (s.vswitch->labels.size() - 1, 0), c);
                    if (p != s.vswitch->index)
                    {
                        s.vswitch->index = p;
                        s.vswitch->repaint();
                    }
                }
                repaint();
            });
            slot.attachment->sendInitialUpdate();
        }
    }
}

void CapturedBlockPanel::buildToneSwitches()
{
    for (size_t i = 0; i < 2; ++i)
    {
        toneAttachments[i].reset();
        if (toneSwitches[i] != nullptr)
            removeChildComponent (toneSwitches[i].get());
        toneSwitches[i].reset();
    }
    if (blendRail == nullptr)
        return;

    const auto sections = block.player().allSections();
    size_t made = 0;
    for (size_t k = 0; k < sections.size() && k < 6 && made < 2; ++k)
    {
        const auto& section = sections[k];
        const bool hasBands = std::any_of (section.positions.begin(), section.positions.end(),
                                           [] (const auto& p) { return ! p.sections.empty(); });
        if (section.sweep >= 1 || ! hasBands)
            continue;
        auto* parameter = processor.parameter (prefix + "_meas" + juce::String (k + 1));
        auto toggle = std::make_unique<ToggleSwitch>();
        toggle->colour = colours::orange;
        toggle->compact = true;
        toggle->captionLeft = true;
        toggle->caption = juce::String (section.name).toUpperCase();
        for (const auto& position : section.positions)
            toggle->labels.add (juce::String (position.value).toUpperCase());
        toggle->setTooltip (describeToneSwitch (section.name, section.positions));
        const int n = static_cast<int> (section.positions.size());
        const auto i = made;
        toggle->onChange = [this, i, n] (int index) {
            writeGesture (toneAttachments[i].get(), n < 2 ? 0.0f : static_cast<float> (index) / static_cast<float> (n - 1));
        };
        addAndMakeVisible (*toggle);
        toneSwitches[i] = std::move (toggle);
        if (parameter != nullptr)
        {
            toneAttachments[i] = std::make_unique<juce::ParameterAttachment> (*parameter, [this, i, n] (float v) {
                auto& s = *toneSwitches[i];
                int p = juce::jlimit (0, std::max (n - 1, 0), static_cast<int> (std::lround (static_cast<float> (n - 1) * v)));
                p = juce::jlimit (0, std::max (s.labels.size() - 1, 0), p);
                if (p != s.index)
                {
                    s.index = p;
                    s.repaint();
                }
            });
            toneAttachments[i]->sendInitialUpdate();
        }
        ++made;
    }
}

void CapturedBlockPanel::showBoostMenu()
{
    auto* outBoost = processor.parameter ("out_boost");
    if (outBoost == nullptr)
        return;
    const auto v = static_cast<int> (std::lround (realValue (outBoost)));
    static constexpr int values[] = { -3, 0, 3, 6, 9 };
    juce::PopupMenu menu;
    menu.addSectionHeader ("BOOST OUTPUT");
    for (int k = 0; k < 5; ++k)
        menu.addItem (k + 1, boostValueText (static_cast<float> (values[k])) + " dB", true, values[k] == v);
    onfirst::show (menu, &boostKey, juce::PopupMenu::Options().withTargetComponent (&boostKey),
                   [safe = juce::Component::SafePointer<CapturedBlockPanel> (this)] (int k) {
                       if (safe == nullptr || k < 1 || k > 5)
                           return;
                       writePlainAsGesture (safe->processor.parameter ("out_boost"), static_cast<float> (values[k - 1]));
                   });
}

//==============================================================================
// EQ mode

void CapturedBlockPanel::applyEqMode()
{
    auto bands = nativeBands();
    const auto* mode = processor.parameter (prefix + "_eq_mode");
    const int choice = static_cast<int> (std::lround (realValue (mode)));
    const bool deviceTone = bassChain ? block.ownTone() : (choice == 0 && ! bands.empty());
    effectiveEqMode = deviceTone ? 0 : 1;
    modeSelector = ! bands.empty() && ! bassChain;
    if (deviceTone)
    {
        eq.buildBands (std::move (bands));
        eq.deviceResponse = [this] (double f) { return nativeToneDb (f); };
    }
    else
    {
        eq.buildBands (EqSection::toneBands (bassChain ? 1 : 0));
        eq.deviceResponse = nullptr;
    }
    eq.refreshCurve();
}

std::vector<EqSection::Band> CapturedBlockPanel::nativeBands() const
{
    std::vector<EqSection::Band> bands;
    const auto sections = block.player().allSections();
    for (size_t n = 0; n < sections.size() && n < 6; ++n)
    {
        const auto& section = sections[n];
        if (section.sweep <= 0)
            continue;
        const auto& trusted = section.trusted;
        const bool hasRange = trusted.lo_hz > 0.0 || trusted.hi_hz > 0.0 || trusted.lo_index != 0 || trusted.hi_index != 0;
        const bool inverted = trusted.lo_index > trusted.hi_index || (trusted.hi_hz > 0.0 && trusted.lo_hz >= trusted.hi_hz);
        if (section.sections.empty() && trusted.levels >= 2 && hasRange && inverted)
            continue;

        EqSection::Band band;
        band.name = juce::String (section.name).toUpperCase();
        band.colour = nativeBandColours[bands.size() % nativeBandColours.size()];
        band.paramId = prefix + "_meas" + juce::String (n + 1);
        band.steps = static_cast<int> (section.positions.size());
        band.isGain = false;
        band.markerHz = nativeBandFrequency (section);
        if (! section.positions.empty() && section.sections.empty() && section.positions.front().hz > 0.0)
            band.format = [section] (double v) {
                const auto k = static_cast<int> (std::lround (section.sweep * juce::jlimit (0.0, 1.0, v)));
                double hz = 0.0, q = 0.0;
                return section.sweepAt (std::to_string (k), hz, q) ? nativeBandFrequencyText (hz) : juce::String();
            };
        bands.push_back (std::move (band));
    }
    return bands;
}

namespace
{
// A curve on the player's frequency grid at f: the ends held, linear in ln f between points.
double curveAt (const std::vector<double>& grid, const std::vector<double>& curve, double f)
{
    if (curve.empty() || curve.size() != grid.size())
        return 0.0;
    if (f <= grid.front())
        return curve.front();
    if (f >= grid.back())
        return curve.back();
    const auto upper = static_cast<size_t> (std::upper_bound (grid.begin(), grid.end(), f) - grid.begin());
    const size_t lower = upper - 1;
    if (! (grid[upper] > grid[lower]))
        return curve[lower];
    const double t = (std::log (f) - std::log (grid[lower])) / (std::log (grid[upper]) - std::log (grid[lower]));
    return curve[lower] + t * (curve[upper] - curve[lower]);
}

double biquadDb (const Biquad& b, double f, double rate)
{
    const auto w = juce::MathConstants<double>::twoPi * f / rate;
    const std::complex<double> z = std::polar (1.0, -w);
    const auto h = (b.b0 + b.b1 * z + b.b2 * z * z) / (1.0 + b.a1 * z + b.a2 * z * z);
    return 20.0 * std::log10 (std::max (std::abs (h), 1e-12));
}
} // namespace

double CapturedBlockPanel::nativeToneDb (double f) const
{
    const auto& player = block.player();
    const auto& tone = player.toneFilters();
    const double rate = player.hostSetup().hostRate > 0.0 ? player.hostSetup().hostRate : 48000.0;
    double db = 0.0;
    for (const int placement : { 0, 1 })
    {
        db += curveAt (tone.curveFrequencies, tone.sectionCurveDb[static_cast<size_t> (placement)], f);
        for (const auto& b : tone.bandCoefficients[static_cast<size_t> (placement)])
            db += biquadDb (b, f, rate);
    }
    return db;
}

double CapturedBlockPanel::pictureResponse (double hz) const
{
    return eq.curveResponse (hz);
}

void CapturedBlockPanel::resetPositions()
{
    if (effectiveEqMode != 0)
        return;
    const auto sections = block.player().allSections();
    for (size_t n = 0; n < 6; ++n)
        if (auto* parameter = processor.parameter (prefix + "_meas" + juce::String (n + 1)))
            writePlainAsGesture (parameter, n < sections.size() ? static_cast<float> (controlPosition (sections[n])) : 0.5f);
}

//==============================================================================
// Picture

bool CapturedBlockPanel::deviceShowsPhoto() const
{
    const auto& device = scope (devicePicture);
    return device.showsPhotoToo (static_cast<float> (std::max (device.getWidth() - 12, 0)),
                                 static_cast<float> (std::max (device.getHeight() - 12, 0)));
}

int CapturedBlockPanel::nextPicture() const
{
    const int next = (pictureMode + 1) % pictureCount;
    if (next != photoPicture)
        return next;
    return scope (photoPicture).photoImage.isValid() && ! deviceShowsPhoto() ? photoPicture : eqPicture;
}

void CapturedBlockPanel::setPicture (int mode)
{
    pictureMode = juce::jlimit (0, pictureCount - 1, mode);
    // A view setting kept with the state, not an edit: the workspace records no step for it.
    processor.workspace().beginChange();
    processor.parameters().state.setProperty (pictureId(), pictureMode, nullptr);
    processor.workspace().endChange();
    applyScopeResolution();
    resized();
    repaint();
}

void CapturedBlockPanel::showVizMenu (juce::Point<int> screenPoint)
{
    const bool full = deviceShowsPhoto();
    const bool selector = modeSelector;
    juce::PopupMenu menu;
    menu.addItem (9, "WHOLE SCREEN");
    menu.addSeparator();
    menu.addSectionHeader ("PICTURE");
    if (selector)
        menu.addItem (10, "EQ RIG", true, pictureMode == eqPicture && effectiveEqMode == 0);
    menu.addItem (8, "EQ", true, pictureMode == eqPicture && (! selector || effectiveEqMode == 1));
    for (int mode = 0; mode < 5; ++mode)
        menu.addItem (mode + 1, pictureNames[mode], true, pictureMode == mode);
    menu.addItem (6, "DEVICE", true, pictureMode == devicePicture || (full && pictureMode == photoPicture));
    if (! full)
        menu.addItem (7, "PHOTO", scope (photoPicture).photoImage.isValid(), pictureMode == photoPicture);
    if (pictureMode == eqPicture)
    {
        menu.addSeparator();
        menu.addItem (11, "RESET");
    }

    onfirst::show (menu, this,
                   juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (screenPoint.x, screenPoint.y, 1, 1)),
                   [safe = juce::Component::SafePointer<CapturedBlockPanel> (this), selector] (int r) {
                       if (safe == nullptr || r == 0)
                           return;
                       if (r == 11)
                       {
                           safe->eq.resetToDefaults();
                           if (safe->eq.afterReset)
                               safe->eq.afterReset();
                           return;
                       }
                       if (r == 9)
                           safe->openTheater();
                       else if ((r == 8 || r == 10) && selector)
                       {
                           if (auto* attachment = safe->eqModeAttachment.get())
                           {
                               const float target = r == 8 ? 1.0f : 0.0f;
                               if (realValue (safe->processor.parameter (safe->prefix + "_eq_mode")) != target)
                                   attachment->setValueAsCompleteGesture (target);
                           }
                           safe->applyEqMode();
                           safe->setPicture (eqPicture);
                       }
                       else
                           safe->setPicture (r - 1);
                   });
}

void CapturedBlockPanel::openTheater()
{
    if (theater != nullptr)
        return;

    const int sourceMode = pictureMode == eqPicture ? tonePicture : pictureMode;
    auto made = std::make_unique<ScopeTheater> (processor.renderChain().published().ampScope,
                                                [this] (double hz) { return pictureResponse (hz); });
    const auto& source = scope (sourceMode);
    made->scope.responseChanges = [this] { return eq.curve.responseChanges(); };
    made->scope.mode = sourceMode;
    made->scope.half = halfTag.half;
    made->scope.sampleRate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    if (pictureMode == tonePicture || pictureMode == eqPicture)
    {
        made->tap = &tapA;
        made->scope.tap = &tapA;
        made->scope.wantedOrder = 11;
    }
    made->scope.circuit = source.circuit;
    made->scope.headingLines = source.headingLines;
    made->scope.factLines = source.factLines;
    made->scope.photoImage = source.photoImage;
    made->addAndMakeVisible (made->scope);
    made->setOpaque (true);
    made->setWantsKeyboardFocus (true);
    // The theater's window takes the X keyboard focus; once it is gone the editor's window takes it
    // back (without a window manager nothing else does).
    made->onClose = [safe = juce::Component::SafePointer<CapturedBlockPanel> (this), back = KeyboardReturn (this)] {
        // Posted: the theater is destroyed after the click or key that closes it has returned.
        juce::MessageManager::callAsync ([safe, back] {
            if (safe == nullptr)
                return;
            safe->closeTheater();
            back();
        });
    };
    theater = std::move (made);
    theater->scope.showSpectra = showSpectraFlag (processor.getProduct());

    for (auto& s : scopes)
        s->setVisible (false);
    eq.stopTimer();
    eq.curve.setVisible (false);

    if (const auto main = displayProvider().mainDisplay())
        theater->setBounds (main->userArea);
    // Without a screen (a headless run) the theater stays off the desktop.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    {
        theater->addToDesktop (theaterStyle, nullptr);
        theater->setVisible (true);
        juce::Desktop::getInstance().setKioskModeComponent (theater.get(), false);
        theater->grabKeyboardFocus();
    }
    else
        theater->setVisible (true);
    applyScopeResolution();
    resized();
}

void CapturedBlockPanel::closeTheater()
{
    if (theater == nullptr)
        return;
    juce::Desktop::getInstance().setKioskModeComponent (nullptr, true);
    auto closing = std::move (theater);
    closing.reset();
    applyScopeResolution();
    resized();
    repaint();
}

void CapturedBlockPanel::applyScopeResolution()
{
    int order = 11;
    if (theater != nullptr && (pictureMode == tonePicture || pictureMode == eqPicture))
        order = 14;
    else if (expanded && pictureMode == tonePicture)
        order = 14;
    juce::ignoreUnused (spectrumSlot); // the chain keeps one wanted order for its amp taps
    processor.renderChain().published().spectrumOrderWanted.store (order, std::memory_order_relaxed);

    const auto retune = [order] (DeviceScope& s) {
        if (s.wantedOrder == order)
            return;
        s.wantedOrder = order;
        if (order >= 14)
            s.toneAnalyser.prepareOrders ({ 14, 12, 10 });
    };
    scope (tonePicture).tap = &tapA;
    retune (scope (tonePicture));
    if (theater != nullptr && theater->tap != nullptr)
        retune (theater->scope);
}

//==============================================================================
// Mouse, timer and tags

void CapturedBlockPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    const bool popup = isPopupClick (e);
    if (! expanded && ! popup)
        for (auto& slot : slots)
            if (slot.vswitch != nullptr && slot.zone.contains (at) && ! slot.vswitch->getBounds().contains (at))
            {
                const int count = slot.vswitch->labels.size();
                const int next = count > 0 ? (slot.vswitch->index + 1) % count : 0;
                if (next != slot.vswitch->index)
                {
                    slot.vswitch->index = next;
                    slot.vswitch->repaint();
                    if (slot.vswitch->onChange)
                        slot.vswitch->onChange (next);
                }
                return;
            }

    if (pictureArea.contains (at))
    {
        if (popup)
        {
            if (blendRail != nullptr && onMenu)
                onMenu();
            else
                showVizMenu (e.getScreenPosition());
        }
        else
            setPicture (nextPicture());
        return;
    }
    BlockFrame::mouseDown (e);
}

void CapturedBlockPanel::timerCallback()
{
    if (auto badge = loudnessText(); badge != shownBadge)
    {
        shownBadge = std::move (badge);
        repaint (0, 0, getWidth(), barHeight);
    }

    float step = -1.0f / 15.0f;
    if (showGlyphs
        || (theater == nullptr && ! pictureArea.isEmpty() && showsOnScreen (*this) && pictureArea.contains (getMouseXYRelative())))
        step = 2.0f / 15.0f;
    const float next = juce::jlimit (0.0f, 1.0f, tagFade + step);
    if (next != tagFade)
    {
        tagFade = next;
        applyTagAlpha();
    }
}

void CapturedBlockPanel::applyTagAlpha()
{
    const float alpha = (isPowered() ? 1.0f : theme::offAlpha) * tagFade;
    for (juce::Component* tag : { static_cast<juce::Component*> (&expandTag), static_cast<juce::Component*> (&halfTag),
                                  static_cast<juce::Component*> (&pageTag) })
    {
        tag->setAlpha (alpha);
        tag->setInterceptsMouseClicks (tagFade > 0.01f, false);
    }
}

void CapturedBlockPanel::childrenChanged()
{
    if (membersGoing)
    {
        lateLeaves.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    BlockFrame::childrenChanged();
    applyTagAlpha();
}

void CapturedBlockPanel::powerChanged (bool)
{
    applyTagAlpha();
}

//==============================================================================
// Layout

int CapturedBlockPanel::switchWidth (const ToggleSwitch& toggle)
{
    if (toggle.compact && ! toggle.labels.isEmpty())
        return 2 + static_cast<int> (std::ceil (toggle.preferredWidth() + 40.0f + toggle.lastLabelWidth()));
    const float g = toggle.labels.isEmpty() ? 38.0f : toggle.labelWidth (0) + toggle.labelWidth (toggle.labels.size() - 1) + 38.0f;
    const float t = ToggleSwitch::measureLabel (toggle.caption);
    const float c = toggle.captionLeft ? g + t + 6.0f : std::max (g, t);
    return 4 + static_cast<int> (std::ceil (c));
}

float CapturedBlockPanel::widestDescription (const SelectorSlot& slot)
{
    float widest = 0.0f;
    for (const auto& text : slot.offOn ? juce::StringArray (slot.caption) : slot.descriptions)
        widest = std::max (widest, tracked (text, 0.08f));
    return widest;
}

int CapturedBlockPanel::leverWidth() const
{
    if (channelLever == nullptr || channelLever->names.isEmpty())
        return 60;
    float widest = 0.0f;
    for (const auto& name : channelLever->names)
        widest = std::max (widest, tracked (name.toUpperCase(), 0.1f));
    return static_cast<int> (std::ceil (60.0f + widest));
}

int CapturedBlockPanel::boostKeyWidth (int room) const
{
    const float label = tracked (boostKey.caption.toUpperCase(), 0.1f);
    const float value = boostKey.choiceText.isNotEmpty() ? std::max (1.0f, widestBoostText) + 29.0f : 0.0f;
    return std::min (room, static_cast<int> (std::ceil (label + 36.0f + value)));
}

void CapturedBlockPanel::layoutEqRow (juce::Rectangle<int> row)
{
    const int xR = row.getX(), rowTop = row.getY(), wR = row.getWidth(), rowHeight = row.getHeight();
    const int right = row.getRight();
    eq.setControlsVisible (true);

    // The side switches: the first two of the selector toggles and the tone switches.
    std::vector<ToggleSwitch*> sides;
    for (auto& slotRef : slots)
        if (slotRef.toggle != nullptr)
            sides.push_back (slotRef.toggle.get());
    for (auto& toggle : toneSwitches)
        if (toggle != nullptr)
            sides.push_back (toggle.get());
    for (size_t i = 2; i < sides.size(); ++i)
        sides[i]->setVisible (false);
    ToggleSwitch* a = sides.size() > 0 ? sides[0] : nullptr;
    ToggleSwitch* b = sides.size() > 1 ? sides[1] : nullptr;
    const int widthA = a != nullptr ? switchWidth (*a) : 0, widthB = b != nullptr ? switchWidth (*b) : 0;

    eq.sideSwitchLayout = bassChain && (widthA > 0 || widthB > 0);
    if (eq.sideSwitchLayout)
    {
        for (juce::Component* c : { static_cast<juce::Component*> (&eq.hpfSwitch), static_cast<juce::Component*> (&eq.lpfSwitch),
                                    static_cast<juce::Component*> (&eq.hpfLabel), static_cast<juce::Component*> (&eq.lpfLabel),
                                    static_cast<juce::Component*> (&eq.hpfSlope), static_cast<juce::Component*> (&eq.lpfSlope) })
            c->setVisible (false);
        eq.strSwitch.setVisible (true);
        eq.stylSwitch.setVisible (true);
        const auto flank = [] (ToggleSwitch& standard, ToggleSwitch* side, float& pill) {
            pill = std::max (standard.preferredWidth(), side != nullptr ? side->preferredWidth() : 0.0f);
            const float label = std::max (standard.lastLabelWidth(), side != nullptr ? side->lastLabelWidth() : 0.0f);
            return static_cast<int> (std::ceil (40.0f + pill + label)) + 2;
        };
        float pillL = 0.0f, pillR = 0.0f;
        const int fl = std::min (wR, flank (eq.strSwitch, a, pillL));
        const int fr = std::min (wR - fl, flank (eq.stylSwitch, b, pillR));
        eq.layout ({ xR + fl, rowTop, wR - fl - fr, rowHeight });
        const int upper = rowTop + rowHeight / 3 - 12, lower = rowTop + 2 * rowHeight / 3 - 12;
        eq.strSwitch.setBounds (xR, upper, fl, 24);
        eq.stylSwitch.setBounds (right - fr, upper, fr, 24);
        eq.strSwitch.columnWidth = pillL;
        eq.stylSwitch.columnWidth = pillR;
        if (a != nullptr)
        {
            a->columnWidth = pillL;
            a->setBounds (widthA > 0 ? juce::Rectangle<int> (xR, lower, fl, 24) : juce::Rectangle<int>());
        }
        if (b != nullptr)
        {
            b->columnWidth = pillR;
            b->setBounds (widthB > 0 ? juce::Rectangle<int> (right - fr, lower, fr, 24) : juce::Rectangle<int>());
        }
        return;
    }

    // The EQ section's own filter groups at the row's ends, the side switches inside them.
    eq.strSwitch.setVisible (false);
    eq.stylSwitch.setVisible (false);
    const int ql = std::min (wR, 64);
    const int qr = std::min (wR - ql, 64);
    int rest = wR - ql - qr;
    const int wa = std::min (rest, widthA);
    rest -= wa;
    const int wb = std::min (rest, widthB);
    rest -= wb;
    eq.layout ({ xR + ql + wa, rowTop, rest, rowHeight });

    const auto* firstKnob = eq.knobs.empty() ? nullptr : eq.knobs.front().get();
    const int titleHeight = std::min (rowHeight, firstKnob != nullptr ? firstKnob->nameStrip : 14);
    const int controlBottom = firstKnob != nullptr ? firstKnob->getBottom() : rowTop + rowHeight;
    int switchBottom = rowTop + rowHeight;
    for (const auto& [label, slope, on, columnX, columnWidth] :
         { std::tuple { &eq.hpfLabel, &eq.hpfSlope, &eq.hpfSwitch, xR, ql },
           std::tuple { &eq.lpfLabel, &eq.lpfSlope, &eq.lpfSwitch, right - qr, qr } })
    {
        label->setBounds (columnX, rowTop, columnWidth, titleHeight);
        slope->place ({ columnX, controlBottom - 18, columnWidth, 18 });
        const int onWidth = std::min (columnWidth, 30);
        on->setBounds (columnX + (columnWidth - onWidth) / 2, slope->getY() - 20, onWidth, 16);
        if (on == &eq.hpfSwitch)
            switchBottom = on->getBottom();
    }
    if (a != nullptr)
        a->setBounds (xR + ql, rowTop, wa, switchBottom - rowTop);
    if (b != nullptr)
        b->setBounds (right - qr - wb, rowTop, wb, switchBottom - rowTop);
}

juce::Rectangle<int> CapturedBlockPanel::headerSlot() const
{
    const int titleEnd = showTitle ? 18 + measureTitle().getWidth() : 18;
    const int r = isPowerSwitchShown() ? getWidth() - 42 : getWidth();
    const int o = std::max (0, r - 18 - titleEnd - 18);
    const int left = (titleEnd + r - 18) / 2 - o / 2;
    return { left, 1, o, barHeight };
}

void CapturedBlockPanel::layoutBody (juce::Rectangle<int> body)
{
    const auto slot = headerSlot();
    const int s = std::min (deviceSelector.preferredWidth(), slot.getWidth());
    deviceSelector.setBounds (slot.getX() + (slot.getWidth() - s) / 2, 1, s, barHeight);
    borderGap = deviceSelector.getBounds();

    const int x = body.getX(), y = body.getY(), w = body.getWidth(), h = body.getHeight();
    std::vector<juce::Component*> controls { &gainKnob, &smoothTag, &deviceSelector };
    if (blendRail != nullptr)
        controls.push_back (blendRail.get());
    if (channelLever != nullptr)
        controls.push_back (channelLever.get());
    for (auto& slotRef : slots)
    {
        if (slotRef.vswitch != nullptr)
            controls.push_back (slotRef.vswitch.get());
        if (slotRef.toggle != nullptr)
            controls.push_back (slotRef.toggle.get());
    }
    for (auto& toggle : toneSwitches)
        if (toggle != nullptr)
            controls.push_back (toggle.get());

    juce::Rectangle<int> picture;
    if (expanded)
    {
        for (auto* c : controls)
            c->setVisible (false);
        boostKey.setVisible (false);
        separatorX = { -1, -1 };
        leftWidth = 0;
        eqRow = {};
        eq.setControlsVisible (false);
        eq.strSwitch.setVisible (false);
        eq.stylSwitch.setVisible (false);
        picture = body;
    }
    else
    {
        for (auto* c : controls)
            c->setVisible (true);
        boostKey.setVisible (boostAvailable);
        gainKnob.valueField.setVisible (true);

        const int smoothWidth = smoothTagWidth();
        const int e = std::max (std::min (h, 259) - 59, smoothWidth);
        const int left = blendRail != nullptr ? std::min (w, e + 66) : std::min (w, 160);
        int rest = w - left;
        const int gap1 = std::min (16, rest);
        rest -= gap1;
        const int middle = blendRail != nullptr ? std::min (rest, std::max (leverWidth() + 2, 80)) : std::min (rest, 150);
        rest -= middle;
        const int gap2 = std::min (16, rest);
        rest -= gap2;
        const int xM = x + left + gap1, xR = xM + middle + gap2, wR = rest;
        leftWidth = left;
        separatorX = { x + left + 8, xM + middle + 8 };

        const int rowHeight = std::min (h, 72);
        const int pictureHeight = h - rowHeight - std::min (h - rowHeight, 2);
        const int rowTop = eqRowOnTop ? y : y + h - rowHeight;
        picture = { xR, eqRowOnTop ? y + h - pictureHeight : y, wR, pictureHeight };
        eqRow = { xR, rowTop, wR, rowHeight };

        layoutEqRow (eqRow);

        // Left column: the blend rail, the knob and the rows.
        const int k = blendRail != nullptr ? std::min (left, 66) : 0;
        const int q = left - k;
        if (blendRail != nullptr)
        {
            const int rw = std::min (blendRail->preferredWidth, k);
            blendRail->setBounds (x + q + (k - rw) / 2, y, rw, h);
        }
        std::vector<std::pair<juce::Component*, SelectorSlot*>> rows { { &smoothTag, nullptr } };
        for (auto& slotRef : slots)
        {
            slotRef.zone = {};
            if (slotRef.vswitch != nullptr)
                rows.push_back ({ slotRef.vswitch.get(), &slotRef });
        }
        const int n = static_cast<int> (rows.size());
        const int rowsHeight = std::min (h, 21 * std::max (n, 2) - 3);
        int z = smoothWidth;
        for (const auto& [component, selector] : rows)
            if (selector != nullptr)
                z = std::max (z, static_cast<int> (std::lround (widestDescription (*selector))) + 38);
        z = std::min (q, z);
        const int rowX = x + (q - z) / 2;
        for (int i = 0; i < n; ++i)
        {
            const int top = y + h - rowsHeight + 21 * i;
            auto [component, selector] = rows[static_cast<size_t> (i)];
            if (selector == nullptr)
                component->setBounds (rowX, top, std::min (smoothWidth, q), 18);
            else
            {
                selector->zone = { rowX, top, z, 18 };
                component->setBounds (rowX, top + 1, std::min (30, z), 16);
            }
        }
        const int u = h - rowsHeight;
        const int v = u - std::min (u, 4);
        const int side = std::max (0, std::min ({ v - 16, q, 200 }));
        gainKnob.setBounds (x + (q - side) / 2, y + (v - side - 16) / 2, side, side + 16);

        // Middle column: the boost key in the bottom row, the lever above it.
        const int keyWidth = boostKeyWidth (middle);
        const int keyTop = y + h - rowHeight + (rowHeight - 24) / 2;
        boostKey.setBounds (xM + (middle - keyWidth) / 2, keyTop, keyWidth, 24);
        if (channelLever != nullptr)
        {
            const int lw = std::min (middle, leverWidth() + 2);
            channelLever->setBounds (xM + (middle - lw) / 2, y, lw, std::max (0, keyTop - 12 - y));
        }
    }

    pictureArea = picture;
    for (int mode = 0; mode < static_cast<int> (scopes.size()); ++mode)
    {
        auto& s = *scopes[static_cast<size_t> (mode)];
        s.setBounds (picture);
        s.setVisible (theater == nullptr && mode == pictureMode);
    }
    const bool curveShown = theater == nullptr && pictureMode == eqPicture;
    eq.curve.setBounds (picture);
    eq.curve.setVisible (curveShown);
    if (curveShown)
        eq.startTimerHz (30);
    else
        eq.stopTimer();
    expandTag.setBounds (picture.getRight() - 28, picture.getY() + 4, 22, 16);
    halfTag.setBounds (expandTag.getX() - 40, picture.getY() + 4, 36, 16);
    halfTag.setVisible (pictureMode == wavePicture);
    expandTag.setVisible (true);
    pageTag.text = pictureMode == eqPicture && effectiveEqMode == 0 ? juce::String ("EQ RIG") : pictureNames[pictureMode];
    pageTag.setBounds (picture.getX() + 6, picture.getY() + 4,
                       static_cast<int> (std::ceil (tracked (pageTag.text, 0.12f))) + 34, 20);
    pageTag.setVisible (true);
    pageTag.repaint();
    for (juce::Component* tag : { static_cast<juce::Component*> (&expandTag), static_cast<juce::Component*> (&halfTag),
                                  static_cast<juce::Component*> (&pageTag) })
        tag->toFront (false);
}

//==============================================================================
// Painting

juce::String CapturedBlockPanel::loudnessText() const
{
    if (! showLoudness || deviceName.isEmpty())
        return {};
    const auto& player = block.player();
    const auto& pair = player.stagePair();
    const float mix = player.shownMix();
    const bool between = mix > 0.0f && mix < 1.0f && pair.fileA >= 0 && pair.fileB >= 0 && pair.fileA != pair.fileB;
    const auto& stage = player.liveStage (mix > 0.5f ? 1 : 0);
    if (! stage.hasModel())
        return {};

    const auto slot = headerSlot();
    const float room = static_cast<float> (slot.getRight() - (deviceSelector.getRight() + 12));
    const auto fits = [room] (const juce::String& text) { return tracked (text, 0.09f) + 1.0f <= room; };
    if (stage.modelHasLoudness())
    {
        const auto value = juce::String (stage.modelLoudness(), 1);
        const auto longer = value + (between ? " dB tagged, of two" : " dB tagged");
        return fits (longer) ? longer : value + " dB tagged";
    }
    for (const char* text : { between ? "no loudness tag on the louder of two - plays raw" : "no loudness tag - plays raw",
                              "no loudness tag - plays raw" })
        if (fits (text))
            return text;
    return "RAW";
}

void CapturedBlockPanel::paintBody (juce::Graphics& g)
{
    const auto font = font13();
    rawBadgeArea = {};
    if (const auto text = loudnessText(); text.isNotEmpty())
    {
        const float width = tracked (text, 0.09f) + 1.0f;
        const auto slot = headerSlot();
        const juce::Rectangle<float> box (static_cast<float> (slot.getRight()) - width,
                                          static_cast<float> (barHeight) / 2.0f - 8.0f, width, 18.0f);
        const auto bar = juce::Rectangle<float> (box.getWidth() + 12.0f, 3.5f).withCentre (box.getCentre());
        g.setColour (colours::plum);
        g.fillRoundedRectangle (bar, 1.75f);
        const bool tagged = text.contains ("tagged");
        g.setColour (tagged ? colours::dimGrey.withAlpha (static_cast<juce::uint8> (0x8c)) : colours::orange);
        drawTrackedText (g, text, font, juce::Justification::centredRight, box, 0.09f);
        if (text == "RAW")
            rawBadgeArea = box;
    }

    const int headerTop = barHeight / 2 + 12 + (headerExtra() > 0 ? headerExtra() + 12 : 0);
    if (expanded)
        return;
    g.setColour (colours::violetRule);
    for (const int sx : separatorX)
        if (sx >= 0)
            g.fillRect (juce::Rectangle<float> (static_cast<float> (sx) - 0.5f, static_cast<float> (headerTop + 4), 1.0f,
                                                std::max (0.0f, static_cast<float> (getHeight() - 8 - headerTop - 4))));
    for (const auto& slot : slots)
    {
        if (slot.vswitch == nullptr || slot.zone.isEmpty())
            continue;
        const int position = slot.vswitch->index;
        const auto text = slot.offOn ? slot.caption
                                     : (position < slot.descriptions.size() ? settingText (slot.caption, slot.descriptions[position])
                                                                            : juce::String());
        auto zone = slot.zone.toFloat();
        zone.removeFromLeft (std::min (zone.getWidth(), 38.0f));
        g.setColour (position == 0 && slot.offOn ? colours::greyLavender : colours::orange);
        drawTrackedText (g, text, font, juce::Justification::centredLeft, zone, 0.08f);
    }
}

void CapturedBlockPanel::paintOverChildren (juce::Graphics& g)
{
    // The picture covers the body, so the status lies over the picture, in its own colours, on a
    // plate of its ground that keeps the curves' lines from striking it through.
    // Keyed on the loaded unit, not its name: a capture without its gear's name is loaded all the same.
    if (deviceLoaded || pictureArea.isEmpty() || theater != nullptr)
        return;
    if (! isPowered())
        g.beginTransparencyLayer (theme::offAlpha);

    static const bool present = factoryDataPresent();
    const auto font = font13();
    const auto area = pictureArea.toFloat().reduced (12.0f, 0.0f);
    if (! present)
    {
        const auto lower = area.withTrimmedTop (area.getHeight() / 2.0f).reduced (12.0f, 0.0f);
        g.setColour (nightpanel::nightBlack.withAlpha (static_cast<juce::uint8> (0xd9)));
        g.fillRoundedRectangle (lower, 4.0f);
        g.setColour (colours::greyLavender);
        g.setFont (font);
        g.drawFittedText ("The amps' data folder is missing. It belongs in "
                              + juce::StringArray::fromLines (factoryFolderText()).joinIntoString (" or ") + ".",
                          lower.reduced (6.0f, 4.0f).toNearestInt(), juce::Justification::centredTop, 4);
    }
    // In the upper half, clear of the EQ's markers on the picture's middle line.
    const auto text = juce::String ("No device loaded");
    const auto plate = juce::Rectangle<float> (std::min (tracked (text, 0.1f) + 20.0f, area.getWidth()), std::min (22.0f, area.getHeight()))
                           .withCentre ({ area.getCentreX(), area.getY() + area.getHeight() / 4.0f });
    g.setColour (nightpanel::nightBlack.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (nightpanel::dimGrey);
    drawTrackedText (g, text, font, juce::Justification::centred, plate, 0.1f);

    if (! isPowered())
        g.endTransparencyLayer();
}

void CapturedBlockPanel::mouseMove (const juce::MouseEvent& e)
{
    lastMouse = e.getPosition();
    BlockFrame::mouseMove (e);
}

juce::String CapturedBlockPanel::getTooltip()
{
    return rawBadgeArea.contains (lastMouse.toFloat()) ? juce::String ("No loudness tag: plays raw") : juce::String();
}

//==============================================================================
// Native bands

juce::String nativeBandFrequencyText (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 1) + " kHz";
    return (hz < 10.0 ? juce::String (hz, 1) : juce::String (static_cast<int> (std::lround (hz)))) + " Hz";
}

double nativeBandFrequency (const wendmark::rigplayer::Section& section)
{
    const auto& positions = section.positions;
    const auto points = static_cast<size_t> (std::max (section.grid.points, 0));
    if (positions.size() >= 2 && points >= 2 && positions.front().db.size() == points && positions.back().db.size() == points)
    {
        size_t best = 0;
        double largest = -1.0;
        for (size_t j = 0; j < points; ++j)
            if (const double change = std::abs (positions.back().db[j] - positions.front().db[j]); change > largest)
            {
                largest = change;
                best = j;
            }
        return section.grid.f_lo
               * std::pow (section.grid.f_hi / section.grid.f_lo, static_cast<double> (best) / static_cast<double> (points - 1));
    }
    if (! section.sections.empty())
    {
        const auto* widest = &section.sections.front();
        for (const auto& band : section.sections)
            if (std::abs (band.range_db[1] - band.range_db[0]) > std::abs (widest->range_db[1] - widest->range_db[0]))
                widest = &band;
        if (widest->hz > 0.0)
            return widest->hz;
    }
    return 0.0;
}
} // namespace kestruneamp
