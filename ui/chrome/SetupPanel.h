#pragma once

#include "SettingsList.h"
#include "kit/MiniClose.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

// The setup overlay of edition A's editor: the editor darkened, a card with the title "SETUP", the
// page tabs, a footnote and a close button, and one page at a time: LIBRARY (the user's devices and
// impulse-response folders on the tabs AMP and IR, with the PACK LEVEL COMP switch), VIEW and TUNER
// (machine settings, written to the product's settings file), and PEDALS and EFFECTS (plug-in
// parameters) where the product has them. Built once with the editor, hidden; opened by its owner.
// Message thread only.
class SetupPanel : public juce::Component
{
public:
    // The LIBRARY page's two views. They belong to the editor family that owns the panel, which
    // makes them and hands them over; the panel shows them and runs their rebuilds.
    struct Library
    {
        std::unique_ptr<juce::Component> devices; // the device list
        std::function<void()> showDevices;        // its rebuild, when its tab shows
        std::unique_ptr<juce::Component> irs;     // the impulse-response tree
        std::function<void()> showIrs;            // its rebuild, when its tab shows
        // Installs the callback the device list runs after each change of the user's devices.
        std::function<void (std::function<void()>)> watchDevices;
        // Whether a demo loop of the bass (true) or guitar list is on disk.
        std::function<bool (bool bassChain)> demoLoopsAvailable;
    };

    struct Page
    {
        juce::String title;
        juce::Component* page = nullptr; // not owned
        std::function<void()> onShow;
        juce::Rectangle<int> tab; // library tabs: relative to the library page
    };

    SetupPanel (AmpProcessor& processor, Library library);
    ~SetupPanel() override;

    // Called whenever the device list reports that the user's devices changed.
    std::function<void()> onLibraryChanged;
    // Called after a VIEW row has changed a setting.
    std::function<void()> onViewChanged;

    // Fresh rows for the VIEW and TUNER pages (their tabs' onShow).
    void buildViewPage();
    void buildTunerPage();

    // Runs the current page's onShow; the owner calls it before it shows the panel, then makes it
    // visible and gives it the keyboard focus, so that Escape reaches it.
    void refreshCurrentPage();

    void selectPage (int index);
    void selectLibraryTab (int index);

    const std::vector<Page>& topPages() const noexcept { return pages; }
    const std::vector<Page>& libraryPages() const noexcept { return libraryTabs; }
    int pageIndex() const noexcept { return currentPage; }
    int libraryTabIndex() const noexcept { return currentTab; }
    juce::Rectangle<int> cardArea() const noexcept { return card; }
    juce::Rectangle<int> headerArea() const;
    juce::Component& libraryPage() noexcept { return library; }
    juce::Viewport& viewScroller() noexcept { return viewport; }
    SettingsList& libraryList() noexcept { return libraryRows; }
    SettingsList& viewList() noexcept { return viewRows; }
    SettingsList& tunerList() noexcept { return tunerRows; }
    SettingsList& pedalsList() noexcept { return pedalsRows; }
    SettingsList& effectsList() noexcept { return effectsRows; }
    MiniClose& closeButton() noexcept { return close; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void showSelected (std::vector<Page>& row, int index);
    void layoutTabs (std::vector<Page>& row, int x, int y, int width, int height) const;
    void paintTabs (juce::Graphics& g, const std::vector<Page>& row, int current, juce::Point<int> offset) const;
    SettingsList::Row parameterSwitch (const juce::String& title, const juce::String& help, const char* id, bool bracket);
    SettingsList::Row placeChoice (const juce::String& title, const char* id);

    AmpProcessor& processor;
    Library views;
    std::vector<Page> pages;
    std::vector<Page> libraryTabs;
    int currentPage = 0;
    int currentTab = 0;
    juce::Rectangle<int> card;
    juce::Rectangle<int> header;
    juce::Component library;
    SettingsList libraryRows;
    SettingsList viewRows;
    SettingsList tunerRows;
    SettingsList pedalsRows;
    SettingsList effectsRows;
    juce::Viewport viewport;
    MiniClose close;
};
} // namespace kestruneamp
