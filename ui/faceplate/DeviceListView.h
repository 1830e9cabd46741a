#pragma once

#include "DeviceImport.h"
#include "chrome/FlatItem.h"
#include "kit/MiniClose.h"

#include "capture/DeviceLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
// The captured devices the user has added to the product's Devices folder (never the factory
// ones), with "Add…", "Reveal folder", file drops and a remove cross per row. The list works on the
// folder directly: every change is a file operation followed by a fresh scan, one turn of the
// message loop later. Message thread only.
class DeviceListView : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    // One listed device; it takes no clicks of its own besides its remove cross.
    class Row : public juce::Component
    {
    public:
        Row (const device::DeviceLibrary::Pack& pack, std::function<void()> remove);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        const device::DeviceLibrary::Pack pack;
        MiniClose close;
        bool hover = false;
    };

    DeviceListView (const juce::String& productName, device::DeviceLibrary::Slot slot);

    // Called after each change, before the list rebuilds.
    std::function<void()> onChanged;

    // The rows again from the device library.
    void rebuild();
    // onChanged and a rebuild, one turn of the message loop later, while the view lives.
    void changedLater();
    void addClicked();
    // Imports what it can; the status shows the refused names (or nothing).
    void importPaths (const juce::Array<juce::File>& paths);
    // Moves the device of the row with this index to the trash (user devices only).
    void removeRow (int index);

    int rowCount() const noexcept { return static_cast<int> (rows.size()); }
    Row& row (int index) { return *rows[static_cast<size_t> (index)]; }
    const juce::String& statusText() const noexcept { return status; }
    juce::Viewport& list() noexcept { return viewport; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    const juce::String productName;
    const device::DeviceLibrary::Slot slot;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<Row>> rows;
    wendmark::appkit::chrome::FlatItem addButton { juce::String::fromUTF8 ("Add\xe2\x80\xa6") };
    wendmark::appkit::chrome::FlatItem revealButton { "Reveal folder" };
    std::unique_ptr<juce::FileChooser> chooser;
    bool fileHover = false;
    juce::String status;
    juce::Rectangle<int> statusArea;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DeviceListView)
};
} // namespace kestruneamp
