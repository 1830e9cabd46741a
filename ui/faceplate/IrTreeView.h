#pragma once

#include "LibraryWidgets.h"
#include "chrome/FlatItem.h"
#include "kit/MiniClose.h"

#include "cabir/IrLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestruneamp
{
// The user's impulse-response folder as a tree of folders and files, organised in place: files,
// folders and zips are added, folders made and renamed, entries moved by drag and drop or by the
// row menu and moved to the trash. Every change is a file operation inside the folder followed by
// a fresh scan one turn of the message loop later. Message thread only.
class IrTreeView : public juce::Component, public juce::FileDragAndDropTarget, public juce::DragAndDropContainer
{
public:
    class Item : public juce::TreeViewItem
    {
    public:
        // One row: its name (editable for folders), the file count and plus of a folder, the cross.
        class RowComponent : public juce::Component,
                             public juce::FileDragAndDropTarget,
                             public juce::DragAndDropTarget,
                             public juce::Label::Listener
        {
        public:
            explicit RowComponent (Item& item);

            void mouseDown (const juce::MouseEvent& event) override;
            void paint (juce::Graphics& g) override;
            void resized() override;
            void labelTextChanged (juce::Label* label) override;
            void editorShown (juce::Label* label, juce::TextEditor& editor) override;
            void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
            bool isInterestedInFileDrag (const juce::StringArray& files) override;
            void fileDragEnter (const juce::StringArray& files, int x, int y) override;
            void fileDragExit (const juce::StringArray& files) override;
            void filesDropped (const juce::StringArray& files, int x, int y) override;
            bool isInterestedInDragSource (const SourceDetails& details) override;
            void itemDragEnter (const SourceDetails& details) override;
            void itemDragExit (const SourceDetails& details) override;
            void itemDropped (const SourceDetails& details) override;

            Item& item;
            juce::Label label;
            MiniClose close;
            std::unique_ptr<MiniPlus> plus; // folders only
            bool hover = false;
        };

        Item (IrTreeView& view, const device::IrLibrary::Node& node);

        bool mightContainSubItems() override { return node.isFolder; }
        juce::String getUniqueName() const override { return node.file.getFullPathName(); }
        int getItemHeight() const override { return 24; }
        bool canBeSelected() const override { return true; }
        std::unique_ptr<juce::Component> createItemComponent() override;
        void paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour background,
                                   bool isMouseOver) override;
        bool customComponentUsesTreeViewMouseHandler() const override { return true; }
        void itemDoubleClicked (const juce::MouseEvent&) override {}
        juce::var getDragSourceDescription() override;
        bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details) override;
        void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;

        // The drag description with the component under the mouse given: none while the name is
        // edited or when that component is a button; else the selection when this row is in it.
        juce::var describeDrag (const juce::Component* underMouse);

        const juce::File& file() const noexcept { return node.file; }
        bool isFolder() const noexcept { return node.isFolder; }
        // Impulse-response files in this folder and all its subfolders.
        int fileCount() const noexcept { return irCount; }

        IrTreeView& view;
        const device::IrLibrary::Node node; // the entry without its children (they are the sub-items)
        bool editing = false;

    private:
        int irCount = 0;
    };

    explicit IrTreeView (const juce::String& folderName);
    ~IrTreeView() override;

    // The scanned user folder.
    juce::File userFolder() const;

    // Scans the folder again and rebuilds the tree, keeping openness, selection and scroll.
    void rebuild();
    // A rebuild one turn of the message loop later, while the view lives.
    void changedLater();
    void addClicked (const juce::File& folder);
    void newFolderPrompt (const juce::File& parent);
    // Imports files, folders and zips into the folder; rebuilds later when anything was added.
    void importInto (const juce::StringArray& paths, const juce::File& folder);
    // Moves the movable entries into the target folder; rebuilds later when any moved.
    void moveEntries (const juce::StringArray& paths, const juce::File& target);
    // Moves the entry to the trash when it lies inside the user folder (a link as a link).
    void trash (const juce::File& entry);
    // The row menu of the item, shown attached to its row.
    void showRowMenu (Item::RowComponent& row);

    juce::StringArray allFolders() const;
    juce::StringArray selectedPaths() const;
    static juce::StringArray dragPaths (const juce::String& description);

    // The entries that may move into the target: existing, inside the root, not already there,
    // no folder into itself or its own subfolder, nothing whose folder moves along.
    static juce::StringArray movablePaths (const juce::File& root, const juce::StringArray& paths, const juce::File& target);
    // Renames the entry within its folder; a file keeps its extension. True when the entry now
    // carries the name (already so included).
    static bool moveInto (const juce::File& root, const juce::File& entry, const juce::String& text);
    // Makes a folder of that name (made unique) in the parent; the new folder, or none.
    static juce::File makeFolder (const juce::File& root, const juce::File& parent, const juce::String& text);
    // A name the user typed, trimmed and made legal; empty when nothing is left or when it is
    // ".", ".." or begins with "." (it would name a parent or an entry the scan hides).
    static juce::String typedName (const juce::String& text);

    juce::TreeView& treeView() noexcept { return tree; }
    Item* rootItem() noexcept { return root.get(); }
    bool showsItems() const noexcept { return hasItems; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    const juce::String folderName;
    juce::TreeView tree;
    std::unique_ptr<Item> root;
    wendmark::appkit::chrome::FlatItem addButton { juce::String::fromUTF8 ("Add\xe2\x80\xa6") };
    wendmark::appkit::chrome::FlatItem newFolderButton { juce::String::fromUTF8 ("New folder\xe2\x80\xa6") };
    wendmark::appkit::chrome::FlatItem revealButton { "Reveal folder" };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Component::SafePointer<juce::AlertWindow> prompt;
    bool fileHover = false;
    bool hasItems = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (IrTreeView)
};

// Whether any of the dragged paths can be imported as impulse responses.
bool anyIrImportable (const juce::StringArray& files);
} // namespace kestruneamp
