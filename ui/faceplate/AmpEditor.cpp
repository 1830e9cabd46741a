#include "AmpEditor.h"

#include "WebFaceplate.h"
#include "processor/AmpProcessor.h"
#include "processor/BlockTable.h"
#include "processor/DemoLoops.h"
#include "processor/SettingsStore.h"
#include "tables/Palette.h"

#include <array>

namespace kestruneamp
{
namespace
{
// Whether the edition's chain has the block of a table row with a presence switch at all.
bool chainHasRow (const Product& product, int row)
{
    if (product.chainKind == 1)
        return row != BlockRow::drive;
    switch (row)
    {
        case BlockRow::octave:
        case BlockRow::envelope:
        case BlockRow::chorus:
            return false;
        case BlockRow::comp:
            return product.guitarCompressor;
        case BlockRow::drive:
            return product.guitarDrive;
        default:
            return true;
    }
}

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

bool demoLoopsAvailable (bool bassChain)
{
    const auto& table = demoLoops (bassChain);
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (table.folder);
    for (const auto& name : table.files)
        if (folder.getChildFile (name).existsAsFile())
            return true;
    return false;
}

AmpEditor::AmpEditor (AmpProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      minWidth (minimumLogicalWidth (processorToUse)),
      paddedMinWidth (minWidth + 4),
      contentWidth (minWidth),
      processor (processorToUse),
      chrome (processorToUse),
      faceplate (processorToUse)
{
    sizeConstraint.minAspect = 1.0;
    sizeConstraint.maxAspect = 2.0;
    chrome.refreshRegisters();

    installStandaloneInputPicker();

    addAndMakeVisible (chrome);
    addAndMakeVisible (faceplate);
    tooltipWindow.setColour (juce::TooltipWindow::backgroundColourId, theme::panel2);
    tooltipWindow.setColour (juce::TooltipWindow::textColourId, theme::txDim);
    tooltipWindow.setColour (juce::TooltipWindow::outlineColourId, theme::hair2);
    addAndMakeVisible (inColumn);
    addAndMakeVisible (outColumn);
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

    strip = std::make_unique<LayoutStrip>();
    attachPresenceAndPlacement();
    refreshChainOrder();
    addAndMakeVisible (*strip);

    addChildComponent (learnOverlay);
    addChildComponent (inRuler);
    addChildComponent (outRuler);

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
    // The key commands reach the window only while it or a child holds the keyboard focus.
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
        if (entry.presentParameter == nullptr || ! chainHasRow (product, row))
            continue;
        if (auto* parameter = processor.parameter (entry.presentParameter))
            // The strip's half of a presence change comes with the layout strip's bindings.
            presenceAttachments.push_back (
                std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { onPresenceChanged(); }));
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

void AmpEditor::showDevicesPanel()
{
    devicesPanel.setVisible (true);
    devicesPanel.toFront (true);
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
        WebFaceplate::exportAfterOpening (*this, exportFolder);

    const auto shotFolder = juce::SystemStats::getEnvironmentVariable ("KESTRUNEAMP_LIVE_SHOT", {});
    if (shotFolder.isNotEmpty())
        WebFaceplate::liveShotAfterOpening (*this, shotFolder,
                                            juce::SystemStats::getEnvironmentVariable ("KESTRUNEAMP_LIVE_SHOT_DI", {}));
}
} // namespace kestruneamp
