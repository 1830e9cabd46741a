#include "AmpEditor.h"

#include "WebFaceplateHooks.h"
#include "kit/ShowMenuAsync.h"
#include "kit/StandaloneLink.h"
#include "processor/AmpProcessor.h"
#include "processor/BlockTable.h"
#include "processor/PreferenceCells.h"
#include "processor/DemoLoops.h"
#include "processor/SettingsStore.h"
#include "tables/Palette.h"

#include <array>

namespace kestruneamp
{
namespace
{
// The key code upper-cased for the letters the key commands use, the Latin and the basic
// Cyrillic ones, whatever the process locale says.
int upperCased (int code) noexcept
{
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    if (code >= 0x430 && code <= 0x44f)
        return code - 0x20;
    return code;
}

bool machineSetting (const AmpProcessor& processor, const char* key)
{
    return static_cast<bool> (wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).get (key, false));
}
} // namespace

AmpEditor::AmpEditor (AmpProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      minWidth (minimumLogicalWidth (processorToUse)),
      paddedMinWidth (minWidth + 4),
      contentWidth (minWidth),
      processor (processorToUse),
      chrome (processorToUse),
      faceplate (processorToUse),
      gateConsole (processorToUse.parameters(), processorToUse.renderChain().published().meters.inputLevelDb),
      humLearner (processorToUse.getProduct(), processorToUse.humAnalysis(),
                  processorToUse.renderChain().published().meters.inputLevelDb),
      inColumn (VolumeColumn::Side::in, processorToUse.renderChain().published().meters.inputLevelDb,
                processorToUse.renderChain().published().meters.inputClipLamp, *processorToUse.parameter ("in_trim")),
      outColumn (VolumeColumn::Side::out, processorToUse.renderChain().published().meters.outputLevelDb,
                 processorToUse.renderChain().published().meters.outputClipLamp, *processorToUse.parameter ("out_trim")),
      tunerStrip (processorToUse.tuner().track, processorToUse.tuner().readout, processorToUse.tuner().analysis,
                  processorToUse.tuner().mode),
      devicesPanel (processorToUse.getProduct().name)
{
    sizeConstraint.minAspect = 1.0;
    sizeConstraint.maxAspect = 2.0;
    chrome.refreshRegisters();

    standaloneLink::startInputPicker();

    addAndMakeVisible (chrome);
    addAndMakeVisible (faceplate);
    tooltipWindow.setColour (juce::TooltipWindow::backgroundColourId, theme::panel2);
    tooltipWindow.setColour (juce::TooltipWindow::textColourId, theme::txDim);
    tooltipWindow.setColour (juce::TooltipWindow::outlineColourId, theme::hair2);
    inColumn.setName ("IN");
    outColumn.setName ("OUT");
    tunerStrip.setName ("TUNER");
    addAndMakeVisible (inColumn);
    addAndMakeVisible (outColumn);
    wireInstruments();
    addAndMakeVisible (tunerStrip);
    addAndMakeVisible (footer);

    readDemoStripSetting();
    faceplate.ampPanel().eqRowOnTop = machineSetting (processor, "eq_row_on_top");
    faceplate.ampPanel().resized();

    addChildComponent (demoStrip);
    addChildComponent (setupPanel);
    addChildComponent (devicesPanel);

    chrome.onSettings = [this] (juce::Point<int>) {
        setupPanel.refreshCurrentPage();
        setupPanel.setVisible (true);
        setupPanel.toFront (true);
    };
    footer.onDevicesLink = [this] { showDevicesPanel(); };
    setupPanel.onViewChanged = [this] { applyViewSettings(); };
    chrome.onFullScreen = [this] { toggleFitToScreen(); };

    buildLayoutStrip();
    addAndMakeVisible (*strip);

    wireLearnHandOffs();
    addChildComponent (learnOverlay);
    // The rulers map ±24 dB onto their height as the columns' trim scale does, 6 px inside.
    for (auto* ruler : { &inRuler, &outRuler })
    {
        for (int db = -24; db <= 24; db += 3)
            ruler->ticks.push_back ({ static_cast<float> (db), db % 6 == 0 });
        ruler->position = [] (juce::Rectangle<float> r, float v) {
            return r.getY() + r.getHeight() / 2.0f + (v / -24.0f) * (r.getHeight() / 2.0f - 6.0f);
        };
    }
    inRuler.leftSide = true;
    outRuler.leftSide = false;
    if (auto* trim = processor.parameter ("in_trim"))
        inRuler.currentValue = [trim] { return trim->convertFrom0to1 (trim->getValue()); };
    if (auto* trim = processor.parameter ("out_trim"))
        outRuler.currentValue = [trim] { return trim->convertFrom0to1 (trim->getValue()); };
    addChildComponent (inRuler);
    addChildComponent (outRuler);

    if (auto* level = processor.parameter ("gate_threshold"))
        if (auto* on = processor.parameter ("gate_on"))
            inColumn.showGuard (*level, *on);
    if (auto* level = processor.parameter ("limiter_ceiling"))
        if (auto* on = processor.parameter ("limiter_on"))
            outColumn.showGuard (*level, *on);

    inColumn.onDragging = [this] (bool dragging) {
        inRuler.setVisible (dragging);
        if (dragging)
            inRuler.toFront (false);
    };
    outColumn.onDragging = [this] (bool dragging) {
        outRuler.setVisible (dragging);
        if (dragging)
            outRuler.toFront (false);
    };

    // The landed form of selecting the chosen device: the library is scanned again and the
    // selection kept by its key; then the AMP panel is rebuilt for it.
    setupPanel.onLibraryChanged = [this] {
        processor.rescanDevices();
        faceplate.ampPanel().refreshDevice();
    };

    setConstrainer (&sizeConstraint);
    setResizable (true, true);
    // The key commands reach the window only while it or a child holds the keyboard focus (faceFocus).
    setWantsKeyboardFocus (true);

    updateLimits();
    setOpeningSize();
    startUpdateCheck();
    scheduleDeveloperHooks();
}

AmpEditor::~AmpEditor() = default;

void AmpEditor::paint (juce::Graphics& g) { g.fillAll (theme::ground); }

juce::Component& AmpEditor::child (const juce::String& caption)
{
    for (auto* component : getChildren())
        if (component->getName() == caption)
            return *component;
    jassertfalse;
    return *this;
}

void AmpEditor::readDemoStripSetting()
{
    demoStripShown = demoLoopsAvailable (processor.getProduct().chainKind == 1)
                     && machineSetting (processor, "show_demo_player");
}

void AmpEditor::attachPresenceAndPlacement()
{
    const auto& product = processor.getProduct();
    for (int row = 0; row < blockCount; ++row)
    {
        const auto& entry = blockTable[static_cast<size_t> (row)];
        if (entry.presentParameter == nullptr || ! editormenus::chainHasRow (product, row))
            continue;
        if (auto* parameter = processor.parameter (entry.presentParameter))
            presenceAttachments.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) {
                refreshShownSegments();
                onPresenceChanged();
            }));
    }
    for (const auto* id : { "delay_place", "reverb_place" })
        if (auto* parameter = processor.parameter (id))
            placementAttachments.push_back (
                std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { refreshChainOrder(); }));
}

std::vector<int> AmpEditor::chainOrder (bool delayAfterCabinet, bool reverbAfterCabinet)
{
    std::vector<int> order;
    for (int row = 0; row < blockCount; ++row)
    {
        if ((row == BlockRow::delay && delayAfterCabinet) || (row == BlockRow::reverb && reverbAfterCabinet))
            continue;
        order.push_back (row);
        if (row == BlockRow::cabIr)
        {
            if (delayAfterCabinet)
                order.push_back (BlockRow::delay);
            if (reverbAfterCabinet)
                order.push_back (BlockRow::reverb);
        }
    }
    return order;
}

void AmpEditor::refreshChainOrder()
{
    const auto after = [this] (const char* id) {
        const auto* parameter = processor.parameter (id);
        return parameter != nullptr && parameter->getValue() > 0.5f;
    };
    if (strip->setOrder (chainOrder (after ("delay_place"), after ("reverb_place"))))
        strip->repaint();
    faceplate.resized();
    faceplate.repaint();
}

void AmpEditor::applyViewSettings()
{
    faceplate.ampPanel().eqRowOnTop = machineSetting (processor, "eq_row_on_top");
    faceplate.ampPanel().resized();
    readDemoStripSetting();
    fitToLayout();
    resized();
    repaint();
}

void AmpEditor::showDevicesPanel() { devicesPanel.open(); }

//==============================================================================
// The instruments: the columns, the tuner strip, the GATE and LIMIT menus, the layout strip and
// the learn overlay.

void AmpEditor::wireInstruments()
{
    gateConsole.showReset = processor.getProduct().chainKind == 1;
    auto& meters = processor.renderChain().published().meters;
    faceplate.gateBlock().onMenu = [this, &meters] (juce::Point<int> at) {
        meters.gateCutLamp.exchange (false);
        const float suggestion = gateConsole.learner.suggestion();
        gateConsole.showMenu (at, suggestion > -200.0f ? std::optional<float> (suggestion) : std::nullopt);
    };
    faceplate.limitBlock().onMenu = [this, &meters] (juce::Point<int> at) {
        meters.limiterLamp.exchange (false);
        showLimiterMenu (at);
    };
    inColumn.onMenu = [this] (juce::Point<int> at) { showInputMenu (at); };

    tunerStrip.isMuted = [mute = processor.parameter ("tuner_mute")] { return mute != nullptr && mute->getValue() > 0.5f; };
    tunerStrip.onMenu = [this] (juce::Point<int> at) { showTunerMenu (at); };
}

void AmpEditor::buildLayoutStrip()
{
    strip = std::make_unique<LayoutStrip>();
    const auto& product = processor.getProduct();
    for (int row = 0; row < blockCount; ++row)
    {
        const auto& entry = blockTable[static_cast<size_t> (row)];
        LayoutStrip::Segment segment;
        segment.label = entry.label;
        segment.colour = entry.accent ? 0xffff8a3du : row == BlockRow::drive ? 0xff4fae6au
                                                                             : 0xff9778ffu;
        strip->segments.push_back (segment);
    }
    refreshShownSegments();

    strip->onToggle = [this] (int row, bool on) {
        if (row == BlockRow::in || row == BlockRow::out)
            return;
        if (auto* parameter = processor.parameter (blockTable[static_cast<size_t> (row)].onParameter))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
            parameter->endChangeGesture();
        }
    };
    for (int row = 0; row < blockCount; ++row)
    {
        const auto* id = blockTable[static_cast<size_t> (row)].onParameter;
        if (id == nullptr || row == BlockRow::tuner || ! editormenus::chainHasRow (product, row))
            continue;
        if (auto* parameter = processor.parameter (id))
        {
            onAttachments.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, [this, row, parameter] (float) {
                strip->segments[static_cast<size_t> (row)].on = parameter->getValue() > 0.5f;
                strip->repaint();
            }));
            onAttachments.back()->sendInitialUpdate();
        }
    }

    attachPresenceAndPlacement();
    if (! presenceAttachments.empty())
        strip->setChecklist ([this] (juce::Component& button) { showChecklist (button); });
    refreshChainOrder();
}

void AmpEditor::refreshShownSegments()
{
    const auto& product = processor.getProduct();
    bool changed = false;
    for (int row = 0; row < blockCount; ++row)
    {
        const auto& entry = blockTable[static_cast<size_t> (row)];
        bool shown = entry.onParameter != nullptr && row != BlockRow::tuner && editormenus::chainHasRow (product, row);
        const auto* present = entry.presentParameter != nullptr ? processor.parameter (entry.presentParameter) : nullptr;
        if (shown && present != nullptr)
            shown = present->getValue() > 0.5f;
        auto& segment = strip->segments[static_cast<size_t> (row)];
        changed = changed || segment.shown != shown;
        segment.shown = shown;
    }
    if (changed)
        strip->repaint();
}

void AmpEditor::wireLearnHandOffs()
{
    gateConsole.onLearnStarted = [this] {
        humLearner.cancel();
        auto& learner = gateConsole.learner;
        learnOverlay.title = "LEARN";
        learnOverlay.levels = &learner.levelHistory();
        learnOverlay.expectedTicks = 90;
        learnOverlay.marker = [&learner] { return learner.suggestion(); };
        learnOverlay.extent = nullptr;
        learnOverlay.status.clear();
        learnOverlay.statusTicks = 0;
        learnOverlay.present();
    };
    gateConsole.onStatus = [this] (const juce::String& text) {
        learnOverlay.status = text;
        learnOverlay.statusTicks = 50;
    };
    humLearner.onStart = [this] {
        learnOverlay.title = "HUM LEARN";
        learnOverlay.levels = &humLearner.levelHistory();
        learnOverlay.extent = [this] { return humLearner.extentTicks(); };
        learnOverlay.marker = nullptr;
        learnOverlay.status.clear();
        learnOverlay.statusTicks = 0;
        learnOverlay.present();
    };
    humLearner.onTake = [this] (const HumLearner::Take& take) {
        learnOverlay.status = humTakeText (take);
        learnOverlay.statusTicks = 50;
    };
}

//==============================================================================
// The editor's menus.

void AmpEditor::showTunerMenu (juce::Point<int> screenPoint)
{
    const auto* mute = processor.parameter ("tuner_mute");
    showMenuAsync (editormenus::tunerMenu (processor.getProduct(), mute != nullptr && mute->getValue() > 0.5f),
                   juce::PopupMenu::Options().withTargetScreenArea ({ screenPoint.x, screenPoint.y, 1, 1 }),
                   [editor = juce::Component::SafePointer<AmpEditor> (this)] (int result) {
                       if (editor != nullptr && result != 0)
                           editormenus::applyTunerChoice (editor->processor, result);
                   });
}

void AmpEditor::showLimiterMenu (juce::Point<int> screenPoint)
{
    showMenuAsync (editormenus::limiterMenu (processor),
                   juce::PopupMenu::Options().withTargetScreenArea ({ screenPoint.x, screenPoint.y, 1, 1 }),
                   [owner = juce::WeakReference<AmpProcessor> (&processor)] (int result) {
                       editormenus::applyLimiterChoice (owner, result);
                   });
}

void AmpEditor::showInputMenu (juce::Point<int> screenPoint)
{
    const auto options = juce::PopupMenu::Options().withTargetScreenArea ({ screenPoint.x, screenPoint.y, 1, 1 });
    // The standalone application's picker lists the device's inputs and acts by itself.
    if (auto menu = editormenus::pickerMenu (editormenus::standaloneInputPicker()))
    {
        showMenuAsync (*menu, options, [] (int) {});
        return;
    }
    auto menu = editormenus::inputMenu (processor);
    if (! menu.has_value())
        return;
    const auto& product = processor.getProduct();
    showMenuAsync (*menu, options,
                   [editor = juce::Component::SafePointer<AmpEditor> (this),
                    rows = editormenus::humRows (product, processor.humAnalysis(), humLearner.isActive()),
                    knobs = prefs::humtune::knobs (product)] (int result) {
                       if (editor != nullptr && result != 0)
                           editor->applyInputMenuChoice (result, rows, knobs);
                   });
}

void AmpEditor::applyInputMenuChoice (int itemId, const std::vector<editormenus::HumRow>& rows,
                                      const std::vector<prefs::humtune::Knob>& knobs)
{
    if (editormenus::applyInputChoice (processor, itemId) || (itemId >= 1000 && itemId < 1003))
        return;
    if (itemId >= 1 && itemId <= static_cast<int> (rows.size()))
    {
        const auto& product = processor.getProduct();
        const auto& row = rows[static_cast<size_t> (itemId - 1)];
        if (row.startsLearning)
            startHumLearn();
        else if (row.toggles)
            prefs::setHumMains (product, prefs::humMains (product)->load() != 0 ? 0 : prefs::humLastOn (product)->load());
        else
            prefs::setHumMains (product, row.value);
        return;
    }
    editormenus::applyKnobChoice (knobs, itemId);
}

void AmpEditor::startHumLearn()
{
    const auto& product = processor.getProduct();
    gateConsole.learner.cancel();
    if (prefs::humMains (product)->load() == 0)
        prefs::setHumMains (product, prefs::humLastOn (product)->load());
    humLearner.start();
}

void AmpEditor::showChecklist (juce::Component& button)
{
    auto entries = editormenus::checklistEntries (processor);
    editormenus::checklistMenu (entries).showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&button),
        [editor = juce::Component::SafePointer<AmpEditor> (this), entries] (int result) {
            if (editor != nullptr)
                editormenus::applyChecklistChoice (editor->processor, entries, result);
        });
}

//==============================================================================
// Key commands: none of them with Shift, Ctrl (the command key here), Alt held.

bool AmpEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();
    const int upper = upperCased (code);

    if (code == juce::KeyPress::spaceKey && demoStripShown)
    {
        processor.demoLoop().togglePlaying();
        demoStrip.repaint();
        return true;
    }
    if (code == juce::KeyPress::escapeKey && faceplate.ampPanel().isTheaterOpen())
    {
        faceplate.ampPanel().closeTheater();
        return true;
    }
    if (upper == 'G' || upper == 1055)
    {
        toggleGate();
        return true;
    }
    if (selectSlotKey (code, upper))
        return true;
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        faceplate.cabinetBlock().stepIr (code == juce::KeyPress::leftKey ? -1 : 1);
        return true;
    }
    return false;
}

void AmpEditor::toggleGate()
{
    if (auto* parameter = processor.parameter ("gate_on"))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        parameter->endChangeGesture();
    }
}

bool AmpEditor::selectSlotKey (int code, int upper)
{
    // A to D, the same keys of the Russian layout (Ф, И, С, В), and the digits 1 to 4.
    static constexpr std::array<int, 4> cyrillic { 1060, 1048, 1057, 1042 };
    for (int slot = 0; slot < 4; ++slot)
    {
        if (upper != 'A' + slot && upper != cyrillic[static_cast<size_t> (slot)] && code != '1' + slot)
            continue;
        if (slot >= Workspace::slotCount)
            return false;
        processor.workspace().selectSlot (slot);
        return true;
    }
    return false;
}

//==============================================================================
// The update check and the developer hooks, once the window has its size.

bool AmpEditor::updateCheckDue (juce::PropertiesFile* properties, juce::int64 nowMs, juce::int64 intervalMs)
{
    if (properties == nullptr)
        return false;
    // Stored as "1" by the framework's own writes, as "true" by hand; absent is off.
    const auto autoCheck = properties->getValue ("updateAutoCheck").trim();
    if (autoCheck.getIntValue() == 0 && ! autoCheck.equalsIgnoreCase ("true"))
        return false;
    const auto last = properties->getValue ("updateLastCheckEpoch", "0").getLargeIntValue();
    return nowMs - last >= intervalMs;
}

void AmpEditor::startUpdateCheck()
{
    const auto& store = processor.updateStore();
    auto& checker = processor.updateChecker();
    if (store != nullptr
        && updateCheckDue (store->userSettings(), juce::Time::currentTimeMillis(), checker.getConfig().intervalMs))
        checker.checkNow ({});
}

void AmpEditor::scheduleDeveloperHooks()
{
    const auto exportFolder = juce::SystemStats::getEnvironmentVariable ("KESTRUNEAMP_WEB_EXPORT", {});
    if (exportFolder.isNotEmpty())
        WebFaceplateHooks::exportAfterOpening (*this, exportFolder);

    const auto shotFolder = juce::SystemStats::getEnvironmentVariable ("KESTRUNEAMP_LIVE_SHOT", {});
    if (shotFolder.isNotEmpty())
        WebFaceplateHooks::liveShotAfterOpening (*this, shotFolder,
                                                 juce::SystemStats::getEnvironmentVariable ("KESTRUNEAMP_LIVE_SHOT_DI", {}));
}
} // namespace kestruneamp
