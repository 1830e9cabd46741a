#pragma once

#include "ChromeTheme.h"
#include "IconButton.h"
#include "PresetCell.h"
#include "RegisterButton.h"
#include "TwoLineBrand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;

// The top bar of edition A's editor: from left to right the product name plate, undo and redo,
// one state register per workspace slot, the preset name cell (which opens the preset menu), the
// full-screen button and the settings button. It talks to the processor and its workspace
// directly and follows the workspace's history through onHistoryChanged while it exists. Message
// thread only.
class Chrome : public juce::Component,
               public juce::DragAndDropContainer
{
public:
    explicit Chrome (AmpProcessor& processor);
    ~Chrome() override;

    void resized() override;

    // Where the bar's widgets go in a bar of width × height whose plate would like platePreferred
    // pixels, with the given number of registers; strip is the registers' share of the width.
    struct Layout
    {
        juce::Rectangle<int> plate, undo, redo, settings, fullScreen, cell;
        std::vector<juce::Rectangle<int>> registers;
        int strip = 0;
    };
    static Layout layout (int width, int height, int platePreferred, int registerCount);

    // The top bar's theme: the kit's theme with the bar's colours, the chrome typeface and the
    // letter spacing 0.06.
    static wendmark::appkit::chrome::ChromeTheme barTheme();

    // The preset menu, and its actions.
    void showPresetMenu();
    void savePreset (bool asNew);
    bool writePreset (const juce::String& name);
    void loadPreset (const juce::String& name);
    void deletePreset();
    void resetToDefault();

    // The registers and the undo and redo buttons brought in line with the workspace.
    void refreshRegisters();
    // The copy menu of one register.
    void showRegisterMenu (int index);

    // What the editor window places around the bar: the name plate's height, and the settings
    // and full-screen buttons' rectangles inside the bar.
    int brandMarkHeight() const noexcept { return brand.getHeight(); }
    juce::Rectangle<int> setupButtonBounds() const { return settingsButton.getBounds(); }
    juce::Rectangle<int> fullScreenButtonBounds() const { return fullScreenButton.getBounds(); }

    const juce::String& currentPresetName() const noexcept { return presetName; }

    // The full-screen button: four corner brackets of a 15 × 13 box.
    class FullScreenIcon : public juce::Button
    {
    public:
        FullScreenIcon();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        juce::Colour colour { 0xffa6a2bd };
    };

    // Called by the settings button with its bottom-left corner on the screen.
    std::function<void (juce::Point<int> screenPoint)> onSettings;
    std::function<void()> onFullScreen;
    // Shows a warning with one OK button; tests replace it to read what the user would see.
    std::function<void (const juce::String& title, const juce::String& message)> showNotice;
    // Asks for a preset name; tests replace it to answer as the user would.
    std::function<void (const juce::String& title, const juce::String& initial, std::function<void (const juce::String&)>)> askName;

    AmpProcessor& processor;
    const wendmark::appkit::chrome::ChromeTheme theme;
    TwoLineBrand brand;
    wendmark::appkit::IconButton undoButton { 2 }, redoButton { 3 }, settingsButton { 4 };
    FullScreenIcon fullScreenButton;
    std::vector<std::unique_ptr<wendmark::appkit::chrome::RegisterButton>> registers;
    wendmark::appkit::chrome::PresetCell presetCell;

private:
    void setPresetName (const juce::String& name);
    // Stores a tree into the current slot as one undo step with the label, unless the workspace
    // is busy.
    void storeIntoCurrentSlot (const juce::ValueTree& tree, const juce::String& label);
    void openNotice (const juce::String& title, const juce::String& message);
    void openPrompt (const juce::String& title, const juce::String& initial, std::function<void (const juce::String&)> done);

    juce::String presetName { "Default" };
    juce::Component::SafePointer<juce::AlertWindow> openBox; // the prompt or notice shown last
};
} // namespace kestruneamp
