#pragma once

#include "BuildStamp.h"
#include "VersionBadge.h"

#include <array>
#include <memory>
#include <vector>

namespace wendmark::appkit
{
// The about and update panel: header (product mark and name, maker logo and byline), the build
// table (a click copies it), licence and information lines, "Check for updates" with the daily
// toggle, the privacy line, the status or download link, the notice, the support area and a hint
// strip naming the address under the mouse. It lives in the badge's overlay (own card and close
// cross) or in a call-out box, which owns it. Every link opens through openExternal. Message
// thread only; weak references make a late check result harmless.
class VersionBadge::Panel : public juce::Component, private juce::Timer
{
public:
    Panel (VersionBadge& badge, Config config, juce::String formatName, juce::Typeface::Ptr typeface);
    ~Panel() override;

    // An invisible click area that opens an address (the product name's half of the header).
    class TitleHit : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        TitleHit();
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent& event) override;
        juce::String address;
    };

    // A button that paints nothing; the panel paints what it stands for.
    class BareButton : public juce::Button
    {
    public:
        explicit BareButton (const juce::String& name) : juce::Button (name) {}
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    // A hyperlink that opens through openExternal, never the framework's browser launch. It keeps
    // its address itself: the framework's setURL copies an address over the button's own, and that
    // copy of an address without post data hands memcpy a null pointer.
    class Link : public juce::HyperlinkButton
    {
    public:
        Link();
        void clicked() override;
        void setAddress (juce::URL newAddress) { address = std::move (newAddress); }
        const juce::URL& getAddress() const noexcept { return address; }

    private:
        juce::URL address;
    };

    // The widgets of one table row; of each label and link pair only one is used.
    struct CreditLine
    {
        juce::Label nameLabel, versionLabel, stateLabel, commitLabel, builtLabel;
        Link versionLink, commitLink;
    };

    // Starts a manual check; the result shows in the status row.
    void runCheck();
    // Turns the status row into the download link of the latest version.
    void showUpdate (const juce::String& latestVersion, const juce::String& address);
    // The panel's font: its typeface at the height, else the app font.
    juce::Font font (float height) const;
    // Puts the build table's text on the clipboard and shows "copied ✓".
    void copyBuildStamp();

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Set by the overlay before the panel is shown.
    std::function<void()> onClose;
    bool inOverlay = false;

    // What tests and the overlay read.
    const juce::String& copyTextForClipboard() const noexcept { return copyText; }
    bool isReleaseBuild() const noexcept { return isRelease; }
    bool isCopiedShown() const noexcept { return copied; }
    const juce::String& hintText() const noexcept { return hint; }
    juce::Label& status() noexcept { return statusLabel; }
    Link& download() noexcept { return downloadLink; }
    juce::TextButton& checkForUpdates() noexcept { return checkButton; }
    juce::ToggleButton& autoCheck() noexcept { return autoCheckToggle; }
    juce::Button& close() noexcept { return closeButton; }
    TitleHit& title() noexcept { return titleHit; }
    juce::Rectangle<int> tableBounds() const noexcept { return tableBox; }
    int rowCount() const noexcept { return static_cast<int> (creditLines.size()); }
    CreditLine& row (int k) noexcept { return *creditLines[static_cast<size_t> (k)]; }

    // The 24 Hz tick (the copied countdown and the support pulse); tests call it directly.
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void makeLabel (juce::Label& label, const juce::String& text, juce::Colour colour);
    void makeLink (Link& link, const juce::String& text, const juce::String& address);
    void onToggle();
    juce::PropertiesFile* store() const;

    juce::WeakReference<VersionBadge> badge;
    Config config;
    juce::String releasesUrl;
    juce::Typeface::Ptr typeface;
    juce::String copyText;
    juce::Rectangle<int> tableBox;
    int noticeHeight = 0;
    bool copied = false;
    int copiedTicks = 0;
    float pulsePhase = 0.0f;
    juce::Rectangle<int> supportBox;
    int tableTop = 0;
    juce::Rectangle<int> header;
    juce::Rectangle<int> markSquare, logoSquare;
    int nameX = 0;
    float titleSize = 34.0f;
    juce::Rectangle<int> pawSquare;
    std::vector<std::unique_ptr<CreditLine>> creditLines;
    std::array<int, 5> columnX {}, columnWidth {};
    int tableWidth = 0;
    TitleHit titleHit;
    juce::Label statusLabel, privacyLabel, licenceLabel, infoLabel, promptLabel, noticeLabel;
    Link bylineLink, downloadLink, supportLink, productLink;
    BareButton supportButton { "support" }, closeButton { "close" };
    juce::Rectangle<int> closeRect;
    bool isRelease = true;
    juce::URL supportAddress;
    juce::String hint;
    juce::Component* hovered = nullptr;
    juce::Rectangle<int> hintStrip;
    juce::ToggleButton autoCheckToggle;
    juce::TextButton checkButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Panel)
};
} // namespace wendmark::appkit
