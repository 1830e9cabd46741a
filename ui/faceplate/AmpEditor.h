#pragma once

#include "DisclaimerPanel.h"
#include "DragRuler.h"
#include "EditorMenus.h"
#include "FaceplateView.h"
#include "GateConsole.h"
#include "LayoutStrip.h"
#include "LearnOverlay.h"
#include "SetupLibrary.h"
#include "TunerStrip.h"
#include "kit/DemoLoopFiles.h"
#include "kit/FaceFocus.h"
#include "VolumeColumn.h"
#include "chrome/Chrome.h"
#include "chrome/DemoStrip.h"
#include "chrome/Footer.h"
#include "kit/HumLearner.h"
#include "kit/SettingsNotice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

// Edition A's editor window: the editor that edition A's editor factory creates for the one
// processor. It owns every visible part of the window by value, builds them in a fixed order,
// hands each child the callbacks through which it acts on the others, answers the editor's key
// commands and lays everything out in logical pixels under one scale, window height / logical
// height. It runs no thread, and no timer but the settings notice's look (a settings file that
// could not be written is said in the top bar's notice): everything runs on the message thread,
// from the constructor, key presses, layout and the callbacks it gives away (which hold a plain
// reference to it and run only while it and the child exist).
class AmpEditor : public juce::AudioProcessorEditor
{
public:
    explicit AmpEditor (AmpProcessor& processor);
    ~AmpEditor() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    // The scale and layout step: scale = window height / total height, the logical width from
    // the window's width, and every child at its logical rectangle under the scale.
    void resized() override;

    // The window's size limits and aspect range; the base applies the limits, this hook the
    // aspect rule of editorsize::keepAspect.
    class AspectRange : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

        double minAspect = 1.0;
        double maxAspect = 2.0;
    };

    // The content height H without the demo strip, and the total height T with it.
    int logicalHeight() const;
    int totalHeight() const;
    // The minimum content width for the processor's edition and present blocks.
    static int minimumLogicalWidth (AmpProcessor& processor);
    int maximumLogicalWidth() const;
    // Writes the size limits and aspect range into the size constraint.
    void updateLimits();
    // Limits, then the window at the logical size (the logical width clamped into range) times
    // the current scale, keeping its position.
    void fitToLayout();
    // The size half of a present parameter's change: the faceplate laid out again, new limits,
    // and a wider or narrower window when the logical width had to move into the new range.
    void onPresenceChanged();
    // The full-screen button: fits the window to the display it is on, or restores the size from
    // before when pressed again without a resize in between.
    void toggleFitToScreen();
    // The layout strip's order from the placement parameters, then the faceplate laid out again.
    void refreshChainOrder();
    // The setup panel's view-settings change: the AMP panel's EQ row, the demo strip, the size.
    void applyViewSettings();
    // The devices and trademarks panel, rebuilt from the device library, in front.
    void showDevicesPanel();

    // The menus of the screen areas, each shown at a screen point (the checklist at its button);
    // their answers come back while the editor lives (the limiter's while the processor lives).
    void showTunerMenu (juce::Point<int> screenPoint);
    void showInputMenu (juce::Point<int> screenPoint);
    void showLimiterMenu (juce::Point<int> screenPoint);
    void showChecklist (juce::Component& button);
    // The input menu's answer: an input, a hum row or a hum knob value.
    void applyInputMenuChoice (int itemId, const std::vector<editormenus::HumRow>& rows,
                               const std::vector<prefs::humtune::Knob>& knobs);
    // The hum rows' "Learn": a running gate learn cancelled, the mains switched on when off, and
    // a new hum learn started.
    void startHumLearn();

    // Whether the update check is due: the store's properties exist, automatic checks are on and
    // the last check lies at least the checker's interval before now (ms since 1970).
    static bool updateCheckDue (juce::PropertiesFile* properties, juce::int64 nowMs, juce::int64 intervalMs);
    // The display order of the layout strip's fourteen rows: table order with DELAY, then
    // REVERB, moved behind CAB IR when placed after the cabinet.
    static std::vector<int> chainOrder (bool delayAfterCabinet, bool reverbAfterCabinet);

    // What the layout computed last, and the children, for the editor's own tests and tools.
    int logicalWidth() const noexcept { return contentWidth; }
    float scale() const noexcept { return currentScale; }
    int minimumWidth() const noexcept { return minWidth; }
    bool isDemoStripShown() const noexcept { return demoStripShown; }
    // The demo-strip flag without its setting (the web export's plain view); the next
    // fitToLayout and resized apply it.
    void showDemoStrip (bool shown) noexcept { demoStripShown = shown; }
    const AspectRange& sizeLimits() const noexcept { return sizeConstraint; }
    Chrome& topBar() noexcept { return chrome; }
    FaceplateView& faceplateView() noexcept { return faceplate; }
    LayoutStrip& layoutStrip() noexcept { return *strip; }
    SetupPanel& setupPanelView() noexcept { return setupPanel; }
    DemoStrip& demoStripView() noexcept { return demoStrip; }
    TunerStrip& tunerStripView() noexcept { return tunerStrip; }
    VolumeColumn& inColumnView() noexcept { return inColumn; }
    VolumeColumn& outColumnView() noexcept { return outColumn; }
    DragRuler& inRulerView() noexcept { return inRuler; }
    DragRuler& outRulerView() noexcept { return outRuler; }
    GateConsole& gateConsoleView() noexcept { return gateConsole; }
    HumLearner& humLearnerView() noexcept { return humLearner; }
    LearnOverlay& learnOverlayView() noexcept { return learnOverlay; }
    DisclaimerPanel& devicesPanelView() noexcept { return devicesPanel; }
    juce::Component& child (const juce::String& caption);

private:
    // Members in the order the window builds them; destroyed in reverse.
    int minWidth = 0;
    int paddedMinWidth = 0;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> presenceAttachments;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> placementAttachments;
    int contentWidth = 0;
    AspectRange sizeConstraint;
    bool demoStripShown = false;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> onAttachments;
    int savedWidth = 0;
    int savedHeight = 0;
    float currentScale = 1.0f;
    juce::TooltipWindow tooltipWindow { nullptr, 450 };
    AmpProcessor& processor;
    Chrome chrome;
    FaceplateView faceplate;
    std::unique_ptr<LayoutStrip> strip;
    GateConsole gateConsole;
    HumLearner humLearner;
    VolumeColumn inColumn;
    VolumeColumn outColumn;
    TunerStrip tunerStrip;
    Footer footer { processor };
    DemoStrip demoStrip { processor };
    LearnOverlay learnOverlay;
    DragRuler inRuler;
    DragRuler outRuler;
    SetupPanel setupPanel { processor, makeSetupLibrary (processor) };
    DisclaimerPanel devicesPanel;
    // The key commands reach the editor: it takes the focus once it shows and whenever the focus
    // lands on its window or the window's own buttons.
    FaceFocus faceFocus { *this };
    SettingsNotice settingsNotice { [this] (const juce::String& title, const juce::String& message) { chrome.showNotice (title, message); } };

    void readDemoStripSetting();
    void attachPresenceAndPlacement();
    void buildLayoutStrip();
    void refreshShownSegments();
    void wireInstruments();
    void wireLearnHandOffs();
    void setOpeningSize();
    void startUpdateCheck();
    void scheduleDeveloperHooks();
    void placeLayoutStrip (int width);
    void toggleGate();
    bool selectSlotKey (int keyCode, int upperCode);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpEditor)
};
} // namespace kestruneamp
