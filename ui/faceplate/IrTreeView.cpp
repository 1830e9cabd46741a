#include "IrTreeView.h"

#include "DeviceImport.h"
#include "chrome/TextPrompt.h"
#include "kit/FaceFocus.h"
#include "kit/PopupClick.h"
#include "kit/ShowMenuAsync.h"
#include "kit/ThemeScrollBars.h"

#include "cabir/IrImport.h"
#include "platform/Trash.h"
#include "tables/IrDrag.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kestruneamp
{
namespace
{
namespace fs = std::filesystem;

constexpr int menuRename = 1;
constexpr int menuAddHere = 2;
constexpr int menuNewFolder = 3;
constexpr int menuTopLevel = 100; // then one id per folder of allFolders

fs::path pathOf (const juce::File& file)
{
    return fs::path (file.getFullPathName().toStdString());
}

bool samePath (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName() == b.getFullPathName();
}

// Whether the path lies below the folder, compared as written (exactly).
bool isBelow (const juce::String& path, const juce::String& folder)
{
    return path.startsWith (folder.endsWithChar ('/') ? folder : folder + "/") && path.length() > folder.length() + 1;
}

// The root itself, or an existing folder inside it.
bool isFolderInRoot (const juce::File& root, const juce::File& folder)
{
    return folder.isDirectory() && (samePath (folder, root) || liesInside (folder, root));
}

bool moveEntry (const juce::File& from, const juce::File& to)
{
    std::error_code error;
    fs::rename (pathOf (from), pathOf (to), error);
    return ! error;
}

int countFiles (const device::IrLibrary::Node& node)
{
    int count = 0;
    for (const auto& child : node.children)
        count += child.isFolder ? countFiles (child) : 1;
    return count;
}

void collectFolders (const IrTreeView::Item& item, juce::StringArray& folders)
{
    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (const auto* child = static_cast<const IrTreeView::Item*> (item.getSubItem (i)); child->isFolder())
        {
            folders.add (child->file().getFullPathName());
            collectFolders (*child, folders);
        }
}
} // namespace

bool anyIrImportable (const juce::StringArray& files)
{
    return std::any_of (files.begin(), files.end(), [] (const juce::String& path) {
        return juce::File::isAbsolutePath (path) && isIrImportable (juce::File (path));
    });
}

//==============================================================================
IrTreeView::Item::Item (IrTreeView& owner, const device::IrLibrary::Node& scanned)
    : view (owner), node { scanned.file, scanned.isFolder, {} }, irCount (countFiles (scanned))
{
    for (const auto& child : scanned.children)
        addSubItem (new Item (view, child));
}

std::unique_ptr<juce::Component> IrTreeView::Item::createItemComponent()
{
    return std::make_unique<RowComponent> (*this);
}

void IrTreeView::Item::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                             bool isMouseOver)
{
    const auto inset = 0.32f * area.getWidth();
    const auto box = area.reduced (std::min (inset, area.getWidth() / 2.0f), std::min (inset, area.getHeight() / 2.0f));
    if (box.isEmpty())
        return;
    juce::Path chevron;
    if (isOpen())
    {
        chevron.startNewSubPath (box.getTopLeft());
        chevron.lineTo (box.getCentreX(), box.getBottom());
        chevron.lineTo (box.getTopRight());
    }
    else
    {
        chevron.startNewSubPath (box.getTopLeft());
        chevron.lineTo (box.getRight(), box.getCentreY());
        chevron.lineTo (box.getBottomLeft());
    }
    g.setColour (juce::Colour (isMouseOver ? 0xffece9f6u : 0xffa6a2bdu));
    g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::var IrTreeView::Item::getDragSourceDescription()
{
    return describeDrag (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse());
}

juce::var IrTreeView::Item::describeDrag (const juce::Component* underMouse)
{
    if (editing || dynamic_cast<const juce::Button*> (underMouse) != nullptr)
        return {};
    juce::StringArray paths;
    if (isSelected())
        paths = view.selectedPaths();
    else
        paths.add (node.file.getFullPathName());
    return describeIrDrag (paths);
}

bool IrTreeView::Item::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return node.isFolder
           && ! movablePaths (view.userFolder(), irDragPaths (details.description.toString()), node.file).isEmpty();
}

void IrTreeView::Item::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    view.moveEntries (irDragPaths (details.description.toString()), node.file);
}

//==============================================================================
IrTreeView::Item::RowComponent::RowComponent (Item& owner) : item (owner)
{
    label.setText (item.node.file.getFileName(), juce::dontSendNotification);
    label.setFont (juce::Font (13.0f));
    label.setBorderSize ({ 1, 2, 1, 2 });
    label.setColour (juce::Label::textColourId, juce::Colour (item.isFolder() ? 0xffece9f6u : 0xffa6a2bdu));
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffece9f6u));
    label.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x669778ffu));
    if (item.isFolder())
    {
        label.setEditable (false, true, false);
        label.addListener (this);
        label.addMouseListener (this, false);
    }
    else
    {
        label.setInterceptsMouseClicks (false, false);
    }
    addAndMakeVisible (label);

    close.colour = juce::Colour (0xffe06a6au);
    close.onClick = [this] { item.view.trash (item.node.file); };
    addAndMakeVisible (close);

    if (item.isFolder())
    {
        plus = std::make_unique<MiniPlus>();
        plus->onClick = [this] { item.view.addClicked (item.node.file); };
        addAndMakeVisible (*plus);
    }
}

void IrTreeView::Item::RowComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! isPopupClick (event))
        return;
    if (! item.isSelected())
        item.setSelected (true, true);
    item.view.showRowMenu (*this);
}

void IrTreeView::Item::RowComponent::paint (juce::Graphics& g)
{
    if (! item.isFolder())
        return;
    const int w = getWidth();
    const int h = getHeight();
    if (hover)
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour (juce::Colour (0x29ff8a3du));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (juce::Colour (0xffff8a3du));
        g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);
    }
    g.setColour (juce::Colour (0xff6f6b86u));
    g.setFont (juce::Font (13.0f));
    g.drawText (juce::String (item.fileCount()), w - 82, 2, 34, h - 4, juce::Justification::centredRight, false);
}

void IrTreeView::Item::RowComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    close.setBounds (w - 22, 4, 20, h - 8);
    if (plus != nullptr)
        plus->setBounds (w - 46, 4, 20, h - 8);
    label.setBounds (0, 0, std::max (0, w - (item.isFolder() ? 82 : 24)), h);
}

void IrTreeView::Item::RowComponent::labelTextChanged (juce::Label*)
{
    if (moveInto (item.view.userFolder(), item.node.file, label.getText()))
        item.view.changedLater();
    else
        label.setText (item.node.file.getFileName(), juce::dontSendNotification);
}

void IrTreeView::Item::RowComponent::editorShown (juce::Label*, juce::TextEditor&)
{
    item.editing = true;
}

void IrTreeView::Item::RowComponent::editorHidden (juce::Label*, juce::TextEditor&)
{
    item.editing = false;
}

bool IrTreeView::Item::RowComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return item.isFolder() && anyIrImportable (files);
}

void IrTreeView::Item::RowComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    hover = true;
    repaint();
}

void IrTreeView::Item::RowComponent::fileDragExit (const juce::StringArray&)
{
    hover = false;
    repaint();
}

void IrTreeView::Item::RowComponent::filesDropped (const juce::StringArray& files, int, int)
{
    hover = false;
    repaint();
    item.view.importInto (files, item.node.file);
}

bool IrTreeView::Item::RowComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return item.isInterestedInDragSource (details);
}

void IrTreeView::Item::RowComponent::itemDragEnter (const SourceDetails&)
{
    hover = true;
    repaint();
}

void IrTreeView::Item::RowComponent::itemDragExit (const SourceDetails&)
{
    hover = false;
    repaint();
}

void IrTreeView::Item::RowComponent::itemDropped (const SourceDetails& details)
{
    hover = false;
    repaint();
    item.view.moveEntries (irDragPaths (details.description.toString()), item.node.file);
}

//==============================================================================
IrTreeView::IrTreeView (const juce::String& name) : folderName (name)
{
    tree.setRootItemVisible (false);
    tree.setMultiSelectEnabled (true);
    tree.setIndentSize (14);
    tree.setDefaultOpenness (false);
    tree.setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    tree.setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colour (0x479778ffu));
    tree.setColour (juce::TreeView::dragAndDropIndicatorColourId, juce::Colour (0xffff8a3du));
    if (auto* scroller = tree.getViewport())
        themeScrollBars (*scroller);
    addAndMakeVisible (tree);

    for (auto* button : { &addButton, &newFolderButton, &revealButton })
    {
        styleLibraryButton (*button);
        addAndMakeVisible (*button);
    }
    addButton.onClick = [this] { addClicked (userFolder()); };
    newFolderButton.onClick = [this] { newFolderPrompt (userFolder()); };
    revealButton.onClick = [this] { revealFolder (userFolder()); };
}

IrTreeView::~IrTreeView()
{
    if (prompt != nullptr)
        prompt->exitModalState (0);
    tree.setRootItem (nullptr);
}

juce::File IrTreeView::userFolder() const
{
    return device::IrLibrary::userFolder (folderName);
}

void IrTreeView::rebuild()
{
    std::unique_ptr<juce::XmlElement> openness;
    if (root != nullptr)
        openness = tree.getOpennessState (true);
    tree.setRootItem (nullptr);

    const auto scanned = device::IrLibrary::scan (userFolder());
    root = std::make_unique<Item> (*this, scanned);
    tree.setRootItem (root.get());
    root->setOpen (true);
    if (openness != nullptr)
        tree.restoreOpennessState (*openness, true);

    hasItems = root->getNumSubItems() > 0;
    repaint();
}

void IrTreeView::changedLater()
{
    juce::MessageManager::callAsync ([view = juce::WeakReference<IrTreeView> (this)] {
        if (view != nullptr)
            view->rebuild();
    });
}

void IrTreeView::addClicked (const juce::File& folder)
{
    chooser = std::make_unique<juce::FileChooser> (juce::String::fromUTF8 ("Add IRs \xe2\x80\x94 files, folders, or zips"),
                                                   juce::File(), "*.wav;*.aif;*.aiff;*.zip");
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags, [view = juce::WeakReference<IrTreeView> (this), folder, back = KeyboardReturn (this)] (const juce::FileChooser& chosen) {
        back.afterClosing();
        if (view == nullptr)
            return;
        juce::StringArray paths;
        for (const auto& file : chosen.getResults())
            paths.add (file.getFullPathName());
        view->importInto (paths, folder);
    });
}

void IrTreeView::newFolderPrompt (const juce::File& parent)
{
    if (prompt != nullptr)
        prompt->exitModalState (0);
    const KeyboardReturn back (this);
    prompt = wendmark::appkit::textPrompt ("New folder", {}, [view = juce::WeakReference<IrTreeView> (this), parent] (const juce::String& text) {
        if (view == nullptr)
            return;
        if (makeFolder (view->userFolder(), parent, text) != juce::File())
            view->changedLater();
    });
    if (prompt != nullptr)
        back.whenClosed (*prompt);
}

void IrTreeView::importInto (const juce::StringArray& paths, const juce::File& folder)
{
    int added = 0;
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            added += importIrs (juce::File (path), folder);
    if (added > 0)
        changedLater();
}

void IrTreeView::moveEntries (const juce::StringArray& paths, const juce::File& target)
{
    const auto rootFolder = userFolder();
    if (! isFolderInRoot (rootFolder, target))
        return;
    int moved = 0;
    for (const auto& path : movablePaths (rootFolder, paths, target))
    {
        const juce::File entry (path);
        if (moveEntry (entry, uniqueChildFile (target, entry.getFileName())))
            ++moved;
    }
    if (moved > 0)
        changedLater();
}

void IrTreeView::trash (const juce::File& entry)
{
    const auto rootFolder = userFolder();
    if (! entryExists (entry) || samePath (entry, rootFolder) || ! liesInside (entry, rootFolder))
        return;
    if (wendmark::platform::moveToTrash (pathOf (entry)))
        changedLater();
}

void IrTreeView::showRowMenu (Item::RowComponent& row)
{
    auto& item = row.item;
    const auto rootFolder = userFolder();
    const auto selected = selectedPaths();
    const auto folders = allFolders();

    juce::PopupMenu menu;
    if (item.isFolder())
    {
        menu.addItem (menuRename, "Rename");
        menu.addItem (menuAddHere, juce::String::fromUTF8 ("Add IRs here\xe2\x80\xa6"));
        menu.addItem (menuNewFolder, juce::String::fromUTF8 ("New folder inside\xe2\x80\xa6"));
        menu.addSeparator();
    }
    juce::PopupMenu targets;
    targets.addItem (menuTopLevel, "Top level", ! movablePaths (rootFolder, selected, rootFolder).isEmpty());
    targets.addSeparator();
    for (int i = 0; i < folders.size(); ++i)
    {
        const juce::File folder (folders[i]);
        targets.addItem (menuTopLevel + 1 + i, folder.getRelativePathFrom (rootFolder).replaceCharacter ('\\', '/'),
                         ! movablePaths (rootFolder, selected, folder).isEmpty());
    }
    menu.addSubMenu (selected.size() > 1 ? "Move " + juce::String (selected.size()) + " to" : juce::String ("Move to"), targets);

    const auto folder = item.node.file;
    showMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&row),
                   [view = juce::WeakReference<IrTreeView> (this), rowHandle = juce::Component::SafePointer<Item::RowComponent> (&row),
                    folder, selected, folders, rootFolder] (int chosen) {
                       if (view == nullptr || chosen == 0)
                           return;
                       if (chosen == menuRename)
                       {
                           if (rowHandle != nullptr)
                               rowHandle->label.showEditor();
                       }
                       else if (chosen == menuAddHere)
                           view->addClicked (folder);
                       else if (chosen == menuNewFolder)
                           view->newFolderPrompt (folder);
                       else if (chosen == menuTopLevel)
                           view->moveEntries (selected, rootFolder);
                       else if (chosen > menuTopLevel && chosen - menuTopLevel - 1 < folders.size())
                           view->moveEntries (selected, juce::File (folders[chosen - menuTopLevel - 1]));
                   });
}

juce::StringArray IrTreeView::allFolders() const
{
    juce::StringArray folders;
    if (root != nullptr)
        collectFolders (*root, folders);
    return folders;
}

juce::StringArray IrTreeView::selectedPaths() const
{
    juce::StringArray paths;
    for (int i = 0; i < tree.getNumSelectedItems(); ++i)
        if (auto* item = dynamic_cast<Item*> (tree.getSelectedItem (i)))
            paths.add (item->node.file.getFullPathName());
    return paths;
}

juce::StringArray IrTreeView::dragPaths (const juce::String& description)
{
    return irDragPaths (description);
}

juce::StringArray IrTreeView::movablePaths (const juce::File& root, const juce::StringArray& paths, const juce::File& target)
{
    juce::StringArray movable;
    const auto targetPath = target.getFullPathName();
    for (const auto& path : paths)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || movable.contains (path))
            continue;
        const juce::File entry (path);
        if (! entryExists (entry) || samePath (entry, root) || ! liesInside (entry, root))
            continue;
        if (entry.getParentDirectory().getFullPathName() == targetPath)
            continue;
        if (entry.isDirectory() && (targetPath == path || isBelow (targetPath, path)))
            continue;
        const bool folderMovesAlong = std::any_of (paths.begin(), paths.end(), [&] (const juce::String& other) {
            return other != path && juce::File::isAbsolutePath (other) && juce::File (other).isDirectory() && isBelow (path, other);
        });
        if (! folderMovesAlong)
            movable.add (path);
    }
    return movable;
}

juce::String IrTreeView::typedName (const juce::String& text)
{
    return kestruneamp::typedName (text);
}

bool IrTreeView::moveInto (const juce::File& root, const juce::File& entry, const juce::String& text)
{
    return kestruneamp::moveInto (root, entry, text);
}

juce::File IrTreeView::makeFolder (const juce::File& root, const juce::File& parent, const juce::String& text)
{
    if (! isFolderInRoot (root, parent))
        return {};
    const auto name = typedName (text);
    if (name.isEmpty())
        return {};
    const auto folder = uniqueChildFile (parent, name);
    return folder.createDirectory().wasOk() && folder.isDirectory() ? folder : juce::File();
}

void IrTreeView::paint (juce::Graphics& g)
{
    const auto treeArea = tree.getBounds();
    paintLibraryPanel (g, treeArea.expanded (4), fileHover);
    if (! hasItems)
        paintLibraryHint (g, treeArea, juce::String::fromUTF8 ("No IRs yet \xe2\x80\x94 Add\xe2\x80\xa6 or drop wavs, folders, or zips here."),
                          juce::Colour (0xff6f6b86u));
}

void IrTreeView::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int bar = std::min (h, 26);
    auto bottom = juce::Rectangle<int> (0, h - bar, w, bar);
    addButton.setBounds (bottom.removeFromLeft (56));
    bottom.removeFromLeft (6);
    newFolderButton.setBounds (bottom.removeFromLeft (96));
    bottom.removeFromLeft (6);
    revealButton.setBounds (bottom.removeFromLeft (92));
    tree.setBounds (4, 4, std::max (0, w - 8), std::max (0, h - 40));
    rebuild();
}

bool IrTreeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    return anyIrImportable (files);
}

void IrTreeView::fileDragEnter (const juce::StringArray&, int, int)
{
    fileHover = true;
    repaint();
}

void IrTreeView::fileDragExit (const juce::StringArray&)
{
    fileHover = false;
    repaint();
}

void IrTreeView::filesDropped (const juce::StringArray& files, int, int)
{
    fileHover = false;
    repaint();
    importInto (files, userFolder());
}
} // namespace kestruneamp
