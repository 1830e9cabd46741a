#pragma once

#include "BlockFrame.h"
#include "ChannelLever.h"
#include "DeviceScope.h"
#include "EqSection.h"
#include "GuardRail.h"
#include "Knob.h"
#include "SwitchWidgets.h"
#include "ToggleSwitch.h"
#include "VoicingSelector.h"
#include "capture/DeviceLibrary.h"
#include "processor/DeviceTexts.h"
#include "processor/RenderChain.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

namespace core
{
class CapturedBlock;
}

// The AMP block of edition A's faceplate: the captured device picked in its header (with a
// loudness badge beside it), the gain dial with its SMOOTH tag, the BOOST key, the channel lever,
// up to two selectors of the device and its tone switches, the EQ row, and a picture area showing
// one of eight pictures (the device scope's views, the device plate, a photo, the EQ curve), which
// can be blown up to a whole-screen theater. Binds everything to the "preamp" parameters and the
// processor's captured block; switching devices goes through the channel memory. Built once by
// the faceplate; message thread only.
class CapturedBlockPanel : public BlockFrame, public juce::TooltipClient, private juce::Timer
{
public:
    using SpectrumTap = RenderChain::SpectrumTap;

    static constexpr int pictureCount = 8;
    static constexpr int eqPicture = 7, photoPicture = 6, devicePicture = 5, wavePicture = 4, tonePicture = 3;

    // The picture's name at the picture area's top left; a click opens the picture menu.
    class PageTag : public juce::Component
    {
    public:
        ~PageTag() override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        juce::String text;
        std::function<void (juce::Point<int>)> onClick; // the tag's lower-left corner on screen
    };

    // The expand and collapse button at the picture area's top right.
    class ExpandTag : public juce::Component
    {
    public:
        ~ExpandTag() override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool expanded = false;
        std::function<void()> onClick;
    };

    // The "1/2" toggle of the WAVE picture.
    class HalfTag : public juce::Component
    {
    public:
        ~HalfTag() override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool half = true;
        std::function<void()> onClick;
    };

    // The SMOOTH switch of the left column.
    class SmoothTag : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        ~SmoothTag() override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool on = true;
        std::function<void()> onClick;
    };

    // The whole-screen view of the current picture: a click or Escape closes it.
    class ScopeTheater : public juce::Component
    {
    public:
        ScopeTheater (AmpScopeFeed& feed, std::function<double (double)> response);
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;

        DeviceScope scope;
        SpectrumTap* tap = nullptr; // the panel's first tap while the theater shows TONE or EQ
        std::function<void()> onClose;
    };

    // One selector of the loaded unit as the panel shows it.
    struct SelectorSlot
    {
        std::unique_ptr<VSwitch> vswitch;     // without the bass chain
        std::unique_ptr<ToggleSwitch> toggle; // on the bass chain
        std::unique_ptr<juce::ParameterAttachment> attachment;
        juce::String caption;
        juce::StringArray descriptions;
        juce::Rectangle<int> zone;
        bool offOn = false; // the positions are exactly OFF and ON: the caption is shown instead
    };

    CapturedBlockPanel (AmpProcessor& processor, core::CapturedBlock& block, juce::String title, juce::String prefix,
                        int spectrumSlot, SpectrumTap& tapA, SpectrumTap& tapB);
    ~CapturedBlockPanel() override;

    // ---- Device --------------------------------------------------------------------------------
    // Rebuilds everything that follows the selected device and its loaded unit.
    void refreshDevice();
    // The device menu under the device selector: factory items, user items, folders.
    void showDeviceMenu();
    // Shows, updates or removes the channel lever for the names of the device's family.
    void showChannels (const juce::StringArray& names, int index);
    void buildSelectors();
    void buildToneSwitches();
    void showBoostMenu();

    // ---- Picture -------------------------------------------------------------------------------
    void showVizMenu (juce::Point<int> screenPoint);
    // Clamps the mode to 0..7 and stores it in the state (no undo step).
    void setPicture (int mode);
    // The next picture of a click: PHOTO only when there is a photo that DEVICE does not show.
    int nextPicture() const;
    void openTheater();
    void closeTheater();
    bool isTheaterOpen() const noexcept { return theater != nullptr; }
    // Picks the spectrum order: 14 for TONE or EQ in the theater, or TONE expanded; else 11.
    void applyScopeResolution();
    void applyEqMode();
    // The device's own tone controls as EQ bands: one per swept section of the first six.
    std::vector<EqSection::Band> nativeBands() const;
    // The device's measured tone response at f in dB: its section curves and band filters.
    double nativeToneDb (double f) const;

    // The state property that keeps the picture mode: the prefix and "_viz".
    juce::Identifier pictureId() const { return prefix + "_viz"; }

    // ---- Widths the layout asks ----------------------------------------------------------------
    static int switchWidth (const ToggleSwitch& toggle);
    static float widestDescription (const SelectorSlot& slot);

    // The faceplate's EQ-row setting (the machine setting "eq_row_on_top").
    bool eqRowOnTop = false;
    // The loudness badge is painted; also written by the web export.
    bool showLoudness = true;
    // The glyph flag: while set, the timer fades the picture's tags in as if the pointer were
    // over the picture (the live shot shows them that way).
    bool showGlyphs = false;

    // ---- Inspection, for tests and the web export ------------------------------------------------
    int picture() const noexcept { return pictureMode; }
    bool isExpanded() const noexcept { return expanded; }
    const juce::String& loadedDeviceName() const noexcept { return deviceName; }
    VoicingSelector& deviceSelectorView() noexcept { return deviceSelector; }
    ChannelLever* lever() noexcept { return channelLever.get(); }
    LatchKey& boostKeyView() noexcept { return boostKey; }
    Knob& gainKnobView() noexcept { return gainKnob; }
    SmoothTag& smoothTagView() noexcept { return smoothTag; }
    PageTag& pageTagView() noexcept { return pageTag; }
    ExpandTag& expandTagView() noexcept { return expandTag; }
    HalfTag& halfTagView() noexcept { return halfTag; }
    ScopeTheater* theaterView() noexcept { return theater.get(); }
    DeviceScope& scope (int mode) noexcept { return *scopes[static_cast<size_t> (mode)]; }
    const DeviceScope& scope (int mode) const noexcept { return *scopes[static_cast<size_t> (mode)]; }
    const std::array<SelectorSlot, 2>& selectorSlots() const noexcept { return slots; }
    ToggleSwitch* toneSwitch (int i) noexcept { return toneSwitches[static_cast<size_t> (i)].get(); }
    int boostSelectorIndex() const noexcept { return boostSelector; }
    int leverSelectorIndex() const noexcept { return leverSelector; }
    bool isBoostAvailable() const noexcept { return boostAvailable; }
    juce::Rectangle<int> pictureBounds() const noexcept { return pictureArea; }
    std::array<int, 2> separators() const noexcept { return separatorX; }
    int leftColumnWidth() const noexcept { return leftWidth; }
    juce::Rectangle<int> eqRowBounds() const noexcept { return eqRow; }
    EqSection& eqSection() noexcept { return eq; }
    const juce::Image& photo() const noexcept { return scope (photoPicture).photoImage; }
    float tagAlpha() const noexcept { return tagFade; }
    // The badge text as the header's room allows it; empty without a badge, and while the capture
    // that dominates the mix is not playing yet (nothing then tells whether it carries a tag).
    juce::String loudnessText() const;
    const device::DeviceLibrary::Tree& menuTree() const noexcept { return tree; }
    // Effective EQ mode: 0 the device's own tone, 1 the universal EQ; and whether the picture
    // menu offers both.
    int eqModeNow() const noexcept { return effectiveEqMode; }
    bool hasEqModeChoice() const noexcept { return modeSelector; }
    // Whether the DEVICE picture shows the photo beside its plate at its size.
    bool deviceShowsPhoto() const;
    void tick() { timerCallback(); }
    // How often refreshDevice ran; for tests.
    int deviceRefreshCount() const noexcept { return refreshes; }
    // How many children, over all panels, left a panel on the screen after its destructor's body,
    // while its members went one by one (some of the tags already gone): none do while the body
    // lets every child go first. Such a leave touches nothing. For tests.
    static int lateChildLeaves() noexcept { return lateLeaves.load (std::memory_order_relaxed); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void childrenChanged() override;
    void layoutBody (juce::Rectangle<int> body) override;
    void paintBody (juce::Graphics& g) override;
    // The no-device status, over the picture where it is seen.
    void paintOverChildren (juce::Graphics& g) override;
    void powerChanged (bool on) override;
    juce::String getTooltip() override;

private:
    void timerCallback() override;
    void applyTagAlpha();
    void changeDevice (int device);
    void onLeverChannel (int index);
    int leverWidth() const;
    int boostKeyWidth (int room) const;
    double pictureResponse (double hz) const;
    const device::DeviceLibrary::Item* currentItem() const;
    void setSelector (int slot, int choice);
    void resetPositions();
    void layoutEqRow (juce::Rectangle<int> row);
    juce::Rectangle<int> headerSlot() const;

    // Set at the end of the destructor's body: from then on the members go, one by one.
    bool membersGoing = false;
    static inline std::atomic<int> lateLeaves { 0 };
    juce::Rectangle<float> rawBadgeArea;
    // The badge text as the timer last found it: the header is painted again when it changes (the
    // capture goes live after the panel first painted, or the mix moves to the other one).
    juce::String shownBadge;
    juce::Point<int> lastMouse { -1, -1 }; // where the mouse last moved over the panel itself
    std::unique_ptr<juce::ParameterAttachment> eqModeAttachment;
    AmpProcessor& processor;
    core::CapturedBlock& block;
    juce::String prefix;
    int spectrumSlot = 0;
    SpectrumTap& tapA;
    SpectrumTap& tapB;
    VoicingSelector deviceSelector;
    device::DeviceLibrary::Tree tree;
    std::unique_ptr<ChannelLever> channelLever;
    LatchKey boostKey { "BOOST" };
    int boostSelector = -1, leverSelector = -1;
    std::unique_ptr<juce::ParameterAttachment> boostAttachment;
    bool boostAvailable = false;
    std::unique_ptr<juce::ParameterAttachment> outBoostAttachment;
    EqSection eq;
    Knob gainKnob;
    std::unique_ptr<GuardRail> blendRail; // the bass chain's BLEND rail
    SmoothTag smoothTag;
    std::unique_ptr<juce::ParameterAttachment> smoothAttachment;
    std::array<SelectorSlot, 2> slots;
    std::array<std::unique_ptr<ToggleSwitch>, 2> toneSwitches;
    std::array<std::unique_ptr<juce::ParameterAttachment>, 2> toneAttachments;
    std::array<std::unique_ptr<DeviceScope>, 7> scopes;
    int pictureMode = eqPicture;
    juce::Rectangle<int> pictureArea, eqRow;
    std::array<int, 2> separatorX { -1, -1 };
    int leftWidth = 0;
    HalfTag halfTag;
    ExpandTag expandTag;
    bool expanded = false;
    PageTag pageTag;
    std::unique_ptr<ScopeTheater> theater;
    float tagFade = 0.0f;
    juce::String deviceName;
    bool deviceLoaded = false; // the block plays a unit (whether or not it names its gear)
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gainAttachment;
    std::unique_ptr<juce::ParameterAttachment> deviceAttachment;
    bool bassChain = true;
    int effectiveEqMode = 1;
    bool modeSelector = false;
    float widestBoostText = 0.0f;
    int refreshes = 0;
};

// The band colours the device's own tone controls take in turn.
inline constexpr std::array<std::uint32_t, 5> nativeBandColours { 0xff5ec8ffu, 0xff62d2a2u, 0xffb388ffu, 0xfff06292u,
                                                                  0xff4dd0e1u };

// A native band's label for a frequency: "1.2 kHz", "8.5 Hz", "120 Hz".
juce::String nativeBandFrequencyText (double hz);
// Where a device section's measured change is largest (the band's place on the EQ curve): the grid
// point where its first and last positions differ most, else its most moving filter band; 0 for
// none.
double nativeBandFrequency (const wendmark::rigplayer::Section& section);
} // namespace kestruneamp
