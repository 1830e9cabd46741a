#include "CabinetBlock.h"

#include "OnFirstMenu.h"
#include "kit/FaceplateTypeface.h"
#include "kit/ParameterGesture.h"
#include "kit/TrackedText.h"
#include "kit/OnScreen.h"
#include "processor/AmpProcessor.h"
#include "tables/Choices.h"

#include "cabir/CabIrChoice.h"
#include "cabir/DrawnCabinetLabel.h"
#include "cabir/IrImport.h"
#include "cabir/Look.h"
#include "platform/MakerFolders.h"

#include <algorithm>

namespace kestruneamp
{
namespace
{
constexpr juce::uint32 orange = 0xffff8a3du;
constexpr juce::uint32 purple = 0xff9778ffu;

// The faceplate's colours, typeface and tracked text for every drawn cabinet view. The look is
// installed once per process; the colours and hooks are set again by every block.
void useOurLook()
{
    auto& look = cabir::Look::install();
    static constexpr juce::uint32 colours[] = { 0xffff8a3du, 0xff9778ffu, 0xffb9a6ffu, 0xff111119u,
                                                0xff15151fu, 0xff050509u, 0x1f9778ffu, 0x3d9778ffu,
                                                0xffece9f6u, 0xffa6a2bdu, 0xff6f6b86u };
    cabir::ui::Palette palette;
    std::uint32_t* slots[] = { &palette.markA, &palette.accent, &palette.markB, &palette.shade,
                               &palette.body, &palette.baffle, &palette.accentWash, &palette.accentLine,
                               &palette.text, &palette.textSoft, &palette.textDim };
    for (size_t i = 0; i < std::size (slots); ++i)
        *slots[i] = colours[i];
    static_cast<cabir::ui::Palette&> (look) = palette;

    look.font = [] (float height) { return setFaceplateFont (loadFaceplateTypeface(), height); };
    look.drawText = [] (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                        float tracking, juce::Justification justification) {
        drawTrackedText (g, text, font, justification.getFlags(), area, tracking);
    };
    look.textWidth = [] (const juce::String& text, const juce::Font& font, float tracking) {
        return trackedTextWidth (text, font, tracking);
    };
}

const std::vector<device::Cabinets::Cabinet>& featuredOf (std::int32_t kind) { return device::Cabinets::featured (kind); }

} // namespace

//==============================================================================
void CabinetBlock::Step::mouseDown (const juce::MouseEvent&)
{
    if (onStep)
        onStep (direction);
}

void CabinetBlock::Step::paint (juce::Graphics& g)
{
    const float cx = static_cast<float> (getWidth()) / 2.0f;
    const float cy = static_cast<float> (getHeight()) / 2.0f;
    const float s = static_cast<float> (direction) * 2.5f;
    juce::Path arrow;
    arrow.addTriangle (cx + s, cy, cx - s, cy - 4.5f, cx - s, cy + 4.5f);
    g.setColour (juce::Colour (isMouseOver() ? orange : 0xffa6a2bdu));
    g.fillPath (arrow);
}

//==============================================================================
void CabinetBlock::BassRow::addTo (CabinetBlock& block, AmpProcessor& processor)
{
    auto* parameter = processor.parameter ("cab_mix");
    if (parameter == nullptr)
        return;
    block.mixRail = std::make_unique<GuardRail> (*parameter, nullptr, 0.0f, 100.0f, false);
    auto& rail = *block.mixRail;
    block.addAndMakeVisible (rail);

    // The amount-rail style, with typed entry in percent as cab_mix already runs 0 to 100.
    rail.faderStyle = true;
    rail.valueStrip = true;
    rail.caption = "MIX";
    rail.faderColour = juce::Colour (purple);
    rail.preferredWidth = 46;
    rail.valueText = [] (float value) { return juce::String (juce::roundToInt (value)) + "%"; };
    rail.typingScale = 1.0f;
    rail.decimals = 0;
    rail.setTooltip ("MIX: WET/DRY");

    auto& workspace = processor.workspace();
    rail.onGesture = [&workspace] (bool starting) {
        if (starting)
            workspace.beginEdit ("Cabinet mix");
        else
            workspace.endEdit();
    };
    juce::Component::SafePointer<CabinetBlock> weak (&block);
    rail.onMenu = [weak] (juce::Point<int> at) {
        if (weak != nullptr && weak->onMenu)
            weak->onMenu();
        juce::ignoreUnused (at);
    };
}

//==============================================================================
CabinetBlock::CabinetBlock (AmpProcessor& owner)
    : BlockFrame ("Cab", 0), processor (owner), cabKind (owner.getProduct().chainKind == 1 ? 1 : 2)
{
    useOurLook();
    // The drawn-cabinet panel's current vocabulary (bass or guitar) comes with that panel.
    startTimerHz (30);
    if (auto* power = processor.parameter ("cab_on"))
        attachPower (*power);

    if (processor.getProduct().chainKind == 1)
        BassRow::addTo (*this, processor);

    irSelector.fontHeight = 16.0f;
    irSelector.tracking = 0.15f;
    irSelector.colourOverride = juce::Colour (orange);
    addAndMakeVisible (irSelector);
    if (auto* irParameter = processor.parameter ("cab_ir"))
        irAttachment = std::make_unique<juce::ParameterAttachment> (*irParameter, [this] (float) { refreshChoice (false, true); });
    irSelector.onClick = [this] { showIrMenu(); };

    const int featuredCount = static_cast<int> (featuredOf (cabKind).size());
    factorySlots.count = featuredCount;
    factorySlots.current = [this, featuredCount] {
        const int index = currentChoiceIndex();
        return index < featuredCount ? index : -1;
    };
    factorySlots.onPreview = [this] (int slot) {
        const auto& featured = featuredOf (cabKind);
        if (slot >= 0 && slot < static_cast<int> (featured.size()))
            processor.requestCabSynth (featured[static_cast<size_t> (slot)].state, true);
    };
    factorySlots.onCommit = [this] (int slot) { selectChoice (slot); };
    factoryPrev.onStep = factoryNext.onStep = [this] (int direction) { stepFactoryRow (direction); };
    for (auto* part : std::initializer_list<juce::Component*> { &factorySlots, &factoryPrev, &factoryNext })
        addAndMakeVisible (part);

    userSlots.count = 0;
    userSlots.current = [this, featuredCount] { return std::max (currentChoiceIndex() - featuredCount, -1); };
    userSlots.onCommit = [this, featuredCount] (int slot) { selectChoice (featuredCount + slot); };
    userPrev.onStep = userNext.onStep = [this] (int direction) { stepUserRow (direction); };
    for (auto* part : std::initializer_list<juce::Component*> { &userSlots, &userPrev, &userNext })
        addChildComponent (part);
    rescanUserIrs();

    // The sketch lies over the wave view and draws only drawn cabinets.
    connectWaveView();
    sketch.setInterceptsMouseClicks (false, false);
    // The sketch shares the wave view's bounds and keeps its labels and info line readable.
    sketch.keepClear = [this] { return std::vector<juce::Rectangle<float>> { waveView.levelLabelArea(), waveView.infoTextArea() }; };
    addAndMakeVisible (sketch);
    for (const auto* id : { "cab_hpf_hz", "cab_lpf_hz", "cab_trim", "cab_trim_on", "cab_hpf_slope", "cab_lpf_slope" })
        attachWaveParameter (id);
    showSpectra = showSpectraFlag (processor.getProduct());

    trimCombo.text = [this] {
        if (trimMode == 2)
            return juce::String ("TRIM MAN");
        if (trimMode == 1)
            return "TRIM " + juce::String (juce::roundToInt (trimMs));
        return juce::String ("TRIM OFF");
    };
    trimCombo.onClick = [this] { showTrimMenu(); };
    addChildComponent (trimCombo);

    attachSwitchRow (0, "cab_hpf_on", "HPF", orange);
    attachSwitchRow (1, "cab_lpf_on", "LPF", purple);
    attachSwitchRow (2, "cab_phase", "\xc3\x98", orange);

    refreshChoice (true, false);
    syncWaveView();
}

CabinetBlock::~CabinetBlock()
{
    // A menu of this block still open would answer into nothing: close it with the block.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
}

void CabinetBlock::attachSwitchRow (int index, const char* parameterId, const char* caption, juce::uint32 colour)
{
    auto& row = switchRows[static_cast<size_t> (index)];
    row.zone.colour = juce::Colour (colour);
    row.zone.setVisible (index < 2);
    row.caption.setText (juce::String::fromUTF8 (caption), juce::dontSendNotification);
    row.caption.setFont (setFaceplateFont (loadFaceplateTypeface(), 12.0f));
    row.caption.setColour (juce::Label::textColourId, juce::Colour (0xffa6a2bdu));
    row.caption.setJustificationType (juce::Justification::centredLeft);
    row.caption.setInterceptsMouseClicks (false, false);
    row.caption.setVisible (index < 2);
    addChildComponent (row.zone);
    addChildComponent (row.caption);

    auto* parameter = processor.parameter (parameterId);
    if (parameter == nullptr)
        return;
    row.zone.onToggle = [parameter] (bool on) { writePlainAsGesture (parameter, on ? 1.0f : 0.0f); };
    // The parameter moved: the switch follows without writing the parameter back.
    row.attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this, index] (float value) {
        auto& zone = switchRows[static_cast<size_t> (index)].zone;
        const bool on = value > 0.5f;
        if (zone.on != on)
        {
            zone.on = on;
            zone.repaint();
        }
        syncWaveView();
    });
    row.attachment->sendInitialUpdate();
}

//==============================================================================
void CabinetBlock::layoutBody (juce::Rectangle<int> body)
{
    int x = body.getX(), y = body.getY(), w = body.getWidth(), h = body.getHeight();

    // The header: the title shows from a body of 300 on; the selector takes the room beside it.
    showTitle = w >= 300;
    const int titleEnd = showTitle ? measureTitle().getRight() : 18;
    int right = getWidth();
    if (isPowerSwitchShown())
        right -= (switchWidth / 2) * 2;
    const int selectorWidth = std::min (irSelector.preferredWidth(), std::max (right - 36 - titleEnd, 0));
    const int stripStart = titleEnd + 9;
    const int stripWidth = (right - 27) - stripStart;
    irSelector.setBounds (stripStart + (stripWidth - selectorWidth) / 2, 1, selectorWidth, barHeight);
    borderGap = irSelector.getBounds();

    if (mixRail != nullptr)
    {
        const int r = std::min (46, w);
        mixRail->setBounds (x + w - r, y, r, h);
        w -= r;
        w -= std::min (w, 8);
    }

    const bool wide = w >= 300;
    for (int i = 0; i < 2; ++i)
    {
        auto& row = switchRows[static_cast<size_t> (i)];
        row.caption.setVisible (wide && mixRail == nullptr);
        row.zone.setTooltip (wide ? juce::String() : juce::String (i == 0 ? "HPF" : "LPF"));
    }

    const int rh = std::min (h, 20);
    const int rowY = y + h - rh;
    int rest = h - rh;
    rest -= std::min (rest, 8);

    if (userSlots.isVisible())
    {
        const int uh = std::min (rest, 20);
        const auto area = mixRail != nullptr ? juce::Rectangle<int> (x, y + rest - uh, w, uh)
                                             : juce::Rectangle<int> (x + 8, y + rest - uh, std::max (w - 16, 0), uh);
        layoutRow (userSlots, userPrev, userNext, area);
        rest -= uh;
        rest -= std::min (rest, 8);
    }

    const int switchY = rowY + (rh - 16) / 2;
    auto& hpf = switchRows[0];
    auto& lpf = switchRows[1];
    int middleX = 0, middleW = 0;
    if (wide)
    {
        hpf.zone.setBounds (x, switchY, 30, 16);
        hpf.caption.setBounds (x + 36, rowY, 34, rh);
        lpf.zone.setBounds (x + w - 70, switchY, 30, 16);
        lpf.caption.setBounds (x + w - 34, rowY, 34, rh);
        middleX = x + 70;
        middleW = w - 140;
    }
    else
    {
        const int a = std::min (w, 30);
        hpf.zone.setBounds (x - (30 - a) / 2, switchY, 30, 16);
        const int b = std::min (w - a, 30);
        lpf.zone.setBounds (x + w - b - (30 - b) / 2, switchY, 30, 16);
        middleX = x + a;
        middleW = w - a - b;
    }
    hpf.zone.setVisible (mixRail == nullptr);
    lpf.zone.setVisible (mixRail == nullptr);
    if (mixRail != nullptr)
    {
        hpf.caption.setVisible (false);
        lpf.caption.setVisible (false);
    }

    const int trimWidth = std::min (middleW, 102) - 12;
    trimCombo.setBounds (middleX + (middleW - trimWidth) / 2, rowY, std::max (trimWidth, 0), rh);

    const auto factoryArea = mixRail != nullptr ? juce::Rectangle<int> (x, rowY, w, rh)
                                                : juce::Rectangle<int> (middleX + 8, rowY, std::max (middleW - 16, 0), rh);
    layoutRow (factorySlots, factoryPrev, factoryNext, factoryArea);

    waveBounds = { x, y, w, rest };
    waveView.setBounds (waveBounds);
    sketch.setBounds (waveBounds);
}

void CabinetBlock::layoutRow (CabinetSlots& slots, Step& prev, Step& next, juce::Rectangle<int> area)
{
    const int left = std::min (area.getWidth(), 16);
    prev.setBounds (area.removeFromLeft (left));
    const int rightEnd = std::min (area.getWidth(), 16);
    next.setBounds (area.removeFromRight (rightEnd));
    slots.setBounds (area);
}

//==============================================================================
bool CabinetBlock::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && isIrImportable (juce::File (path)))
            return true;
    return false;
}

void CabinetBlock::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHover = true;
    repaint();
}

void CabinetBlock::fileDragExit (const juce::StringArray&)
{
    dragHover = false;
    repaint();
}

void CabinetBlock::filesDropped (const juce::StringArray& files, int, int)
{
    dragHover = false;
    repaint();
    importDroppedIrs (files);
}

void CabinetBlock::importDroppedIrs (const juce::StringArray& files)
{
    const auto folder = userFolder();
    const auto before = device::IrLibrary::listFiles (folder);
    int imported = 0;
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path))
            imported += importIrs (juce::File (path), folder);
    if (imported <= 0)
        return;

    rescanUserIrs();
    const int featuredCount = static_cast<int> (featuredOf (cabKind).size());
    for (int j = 0; j < userIrs.size(); ++j)
        if (! listHoldsFile (before, userIrs.getReference (j)))
        {
            selectChoice (featuredCount + j);
            return;
        }
}

void CabinetBlock::paintOverChildren (juce::Graphics& g)
{
    if (! dragHover)
        return;
    g.setColour (juce::Colour (orange));
    g.drawRoundedRectangle (1.5f, 1.5f, static_cast<float> (std::max (getWidth() - 3, 0)),
                            static_cast<float> (std::max (getHeight() - 3, 0)), 6.0f, 2.0f);
}

void CabinetBlock::timerCallback()
{
    refreshChoice (false, false);
    if (showsOnScreen (*this))
    {
        const int c = rescanCountdown;
        rescanCountdown = c - 1;
        if (c <= 1)
        {
            rescanCountdown = 90;
            rescanUserIrs();
        }
    }
    if (isPowered())
        updateSpectra();
}

//==============================================================================
juce::File CabinetBlock::userFolder() const
{
    return device::IrLibrary::userFolder (processor.getProduct().chainKind == 1 ? "Bass IRs" : "IRs");
}

juce::String CabinetBlock::relativeTo (const juce::File& folder, const juce::File& file)
{
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}

bool CabinetBlock::describesDrawn (const CabIrChoice& choice, cabir::State& description) const
{
    if (choice.embedded == nullptr)
        return false;
    auto parsed = cabir::State::fromText (choice.from.toRawUTF8());
    if (! parsed.ok)
        return false;
    description = std::move (parsed.state);
    return true;
}

std::vector<device::Cabinets::Cabinet> CabinetBlock::gatherPresets() const
{
    auto folder = wendmark::platform::makerDataFolder().getChildFile (cabKind == 1 ? "Bass Cabinets" : "Guitar Cabinets");
    if (! folder.isDirectory())
        folder.createDirectory(); // a folder that cannot be made holds no presets
    auto presets = device::Cabinets::userPresets (cabKind, folder);
    auto builder = device::Cabinets::builderPresetFolder (cabKind);
    presets.insert (presets.end(), std::make_move_iterator (builder.begin()), std::make_move_iterator (builder.end()));
    return presets;
}

void CabinetBlock::remember (int kind, int index, juce::String presetFile)
{
    rememberedKind = kind;
    rememberedIndex = index;
    rememberedPreset = std::move (presetFile);
}

CabinetBlock::CatalogMatch CabinetBlock::findCatalogMatch (const cabir::State& description,
                                                           const std::vector<device::Cabinets::Cabinet>& presets) const
{
    // Preset files compare exactly: on this system names differing in case are two files.
    if (rememberedKind == 3)
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].file == rememberedPreset && presets[i].state == description)
                return { 3, static_cast<int> (i), presets[i].file };

    if (rememberedKind == 1 || rememberedKind == 2)
    {
        const auto& list = rememberedKind == 1 ? device::Cabinets::featured (cabKind) : device::Cabinets::all (cabKind);
        if (rememberedIndex >= 0 && rememberedIndex < static_cast<int> (list.size())
            && list[static_cast<size_t> (rememberedIndex)].state == description)
            return { rememberedKind, rememberedIndex, rememberedPreset };
    }

    const auto firstEqual = [&description] (const std::vector<device::Cabinets::Cabinet>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].state == description)
                return static_cast<int> (i);
        return -1;
    };
    if (const int i = firstEqual (device::Cabinets::featured (cabKind)); i >= 0)
        return { 1, i, {} };
    if (const int i = firstEqual (device::Cabinets::all (cabKind)); i >= 0)
        return { 2, i, {} };
    if (const int i = firstEqual (presets); i >= 0)
        return { 3, i, presets[static_cast<size_t> (i)].file };
    return {};
}

void CabinetBlock::writeParameter (const char* parameterId, float value) { writePlainAsGesture (processor.parameter (parameterId), value); }

juce::String CabinetBlock::choiceKey (const CabIrChoice& choice)
{
    return choice.embedded != nullptr ? "user:" + choice.userKey : "factory:" + juce::String (choice.factoryIndex);
}

juce::String CabinetBlock::currentChoiceKey() const { return choiceKey (processor.currentCabIr()); }

void CabinetBlock::refreshChoice (bool force, bool reapplyTrim)
{
    const auto choice = processor.currentCabIr();
    const juce::String signature = choiceKey (choice) + "|" + choice.name;
    if (! force && signature == choiceSignature)
        return;
    choiceSignature = signature;

    cabir::State description;
    const bool drawn = describesDrawn (choice, description);

    juce::String label;
    if (choice.embedded == nullptr)
        label = processor.getProduct().chainKind == 1 ? juce::String ("NO IR") : choices::cabIrTitles[choice.factoryIndex];
    else
    {
        label = choice.name;
        if (drawn)
        {
            const auto presets = gatherPresets();
            const auto match = findCatalogMatch (description, presets);
            const std::vector<device::Cabinets::Cabinet>* list = match.kind == 1   ? &device::Cabinets::featured (cabKind)
                                                                 : match.kind == 2 ? &device::Cabinets::all (cabKind)
                                                                 : match.kind == 3 ? &presets
                                                                                   : nullptr;
            label = {};
            if (list != nullptr && match.index >= 0 && match.index < static_cast<int> (list->size()))
                label = (*list)[static_cast<size_t> (match.index)].name;
            if (label.isEmpty())
                label = drawnCabinetLabel (description);
        }
    }

    factorySlots.syncSelected();
    userSlots.syncSelected();

    choiceLabel = label;
    irSelector.setItems ({ VoicingSelector::Item { label } });
    irSelector.selected = 0;
    irSelector.repaint();

    sketch.show (drawn ? &description : nullptr);
    sketch.repaint();

    loadWaveView (choice);
    // A fixed trim keeps its length in milliseconds on the new response.
    if (reapplyTrim && trimMode == 1 && waveView.lengthMs > 0.0)
        writeParameter ("cab_trim", static_cast<float> (std::clamp (trimMs / waveView.lengthMs, 0.001, 1.0)));
    syncWaveView();
    resized();
}

int CabinetBlock::currentChoiceIndex() const
{
    const auto choice = processor.currentCabIr();
    if (choice.embedded == nullptr)
        return -1;
    cabir::State description;
    if (describesDrawn (choice, description))
    {
        const auto match = findCatalogMatch (description, {});
        return match.kind == 1 ? match.index : -1;
    }
    const int featuredCount = static_cast<int> (featuredOf (cabKind).size());
    const auto folder = userFolder();
    for (int j = 0; j < userIrs.size(); ++j)
        if (relativeTo (folder, userIrs.getReference (j)) == choice.from)
            return featuredCount + j;
    return -1;
}

void CabinetBlock::selectChoice (int index)
{
    if (index < 0)
        return;
    const auto& featured = featuredOf (cabKind);
    const int featuredCount = static_cast<int> (featured.size());
    if (index < featuredCount)
    {
        remember (1, index, {});
        processor.requestCabSynth (featured[static_cast<size_t> (index)].state, false);
        refreshChoice (true, false);
        return;
    }
    const int j = index - featuredCount;
    if (j >= userIrs.size())
        return;
    processor.loadUserIrFile (userIrs[j]);
    refreshChoice (false, true);
}

void CabinetBlock::rescanUserIrs() { rescanUserIrs (device::IrLibrary::scan (userFolder())); }

void CabinetBlock::rescanUserIrs (const device::IrLibrary::Node& scanned)
{
    auto files = device::IrLibrary::listFiles (scanned);
    // Paths compare exactly: a rename that only changes case is a new list.
    if (files != userIrs)
    {
        userIrs = std::move (files);
        userSlots.count = userIrs.size();
        userSlots.syncSelected();
        userSlots.repaint();
    }
    setUserRowVisible (! userIrs.isEmpty());
}

void CabinetBlock::setUserRowVisible (bool visible)
{
    if (userSlots.isVisible() == visible)
        return;
    userSlots.setVisible (visible);
    userPrev.setVisible (visible);
    userNext.setVisible (visible);
    resized();
}

//==============================================================================
void CabinetBlock::stepFactoryRow (int d)
{
    rescanUserIrs();
    const int f = static_cast<int> (featuredOf (cabKind).size());
    if (f == 0)
        return;
    const int c = currentChoiceIndex();
    if (c < 0 || c >= f)
        selectChoice (d <= 0 ? f - 1 : 0);
    else
        selectChoice ((f + (d + c) % f) % f);
}

void CabinetBlock::stepUserRow (int d)
{
    rescanUserIrs();
    const int f = static_cast<int> (featuredOf (cabKind).size());
    const int u = userIrs.size();
    if (u == 0)
        return;
    const int c = currentChoiceIndex();
    if (c >= f)
        selectChoice (f + ((u + (d + c - f) % u) % u));
    else
        selectChoice (f + (d <= 0 ? u - 1 : 0));
}

void CabinetBlock::stepIr (int direction)
{
    const int c = currentChoiceIndex();
    if (c < static_cast<int> (featuredOf (cabKind).size()))
        stepFactoryRow (direction);
    else
        stepUserRow (direction);
}
} // namespace kestruneamp
