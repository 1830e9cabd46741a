#include "DeviceListView.h"

#include "HeatColours.h"
#include "LibraryWidgets.h"

#include "kit/FaceFocus.h"
#include "kit/ThemeScrollBars.h"
#include "platform/Trash.h"

#include <algorithm>

namespace kestruneamp
{
namespace
{
constexpr int rowHeight = 26;

juce::Array<juce::File> filesOf (const juce::StringArray& paths)
{
    juce::Array<juce::File> files;
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            files.add (juce::File (path));
    return files;
}
} // namespace

DeviceListView::Row::Row (const device::DeviceLibrary::Pack& p, std::function<void()> remove) : pack (p)
{
    close.colour = juce::Colour (0xffe06a6au);
    close.onClick = std::move (remove);
    addAndMakeVisible (close);
}

void DeviceListView::Row::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void DeviceListView::Row::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void DeviceListView::Row::resized()
{
    close.setBounds (getWidth() - 22, 4, 20, getHeight() - 8);
}

void DeviceListView::Row::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (hover)
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x10)));
        g.fillRect (getLocalBounds());
    }

    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.setColour (juce::Colour (0xff6f6b86u));
    int c = std::max (w - 40, 0);
    const auto tag = [&] (const char* text, int widest) {
        const int width = std::min (c, widest);
        c -= width;
        g.drawText (text, c + 8, 0, width, h, juce::Justification::centredRight, true);
    };
    tag (pack.singleFile ? "NAM" : "PACK", 56);
    if (pack.slot == device::DeviceLibrary::unspecified)
        tag ("ANY", 44);

    const int dotBox = std::min (c, 14);
    g.setColour (heatColour (pack.toneType));
    g.fillEllipse (static_cast<float> (8 + (dotBox - 6) / 2), static_cast<float> ((h - 6) / 2), 6.0f, 6.0f);

    g.setFont (juce::Font (13.0f));
    g.setColour (juce::Colour (0xffece9f6u));
    g.drawText (pack.name.isNotEmpty() ? pack.name : pack.alias, dotBox + 12, 0, std::max (c - dotBox - 4, 0), h,
                juce::Justification::centredLeft, true);
}

DeviceListView::DeviceListView (const juce::String& product, device::DeviceLibrary::Slot listSlot)
    : productName (product), slot (listSlot)
{
    viewport.setScrollBarsShown (true, false, true, false);
    themeScrollBars (viewport);
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    for (auto* button : { &addButton, &revealButton })
    {
        styleLibraryButton (*button);
        addAndMakeVisible (*button);
    }
    addButton.onClick = [this] { addClicked(); };
    revealButton.onClick = [this] { revealFolder (device::DeviceLibrary::userFolder (productName)); };
}

void DeviceListView::rebuild()
{
    rows.clear();
    content.removeAllChildren();

    int index = 0;
    for (const auto& pack : device::DeviceLibrary::scan (productName, slot, false))
    {
        if (pack.factory)
            continue;
        auto row = std::make_unique<Row> (pack, [this, index] { removeRow (index); });
        content.addAndMakeVisible (*row);
        rows.push_back (std::move (row));
        ++index;
    }

    const int height = rowHeight * rowCount();
    int width = viewport.getWidth();
    if (height > viewport.getHeight())
        width -= viewport.getScrollBarThickness();
    content.setSize (width, height);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, rowHeight * static_cast<int> (i), width, rowHeight);
    repaint();
}

void DeviceListView::changedLater()
{
    juce::MessageManager::callAsync ([view = juce::WeakReference<DeviceListView> (this)] {
        if (view == nullptr)
            return;
        if (view->onChanged)
            view->onChanged();
        if (view != nullptr)
            view->rebuild();
    });
}

void DeviceListView::addClicked()
{
    chooser = std::make_unique<juce::FileChooser> (juce::String::fromUTF8 ("Add devices \xe2\x80\x94 models, packs, or pack folders"),
                                                   juce::File(), "*.nam;*.vorm;*.zip");
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags, [view = juce::WeakReference<DeviceListView> (this), back = KeyboardReturn (this)] (const juce::FileChooser& chosen) {
        back.afterClosing();
        if (view != nullptr)
            view->importPaths (chosen.getResults());
    });
}

void DeviceListView::importPaths (const juce::Array<juce::File>& paths)
{
    const auto result = importDevices (paths, productName);
    status = refusalText (result.refused);
    repaint();
    if (result.changed)
        changedLater();
}

void DeviceListView::removeRow (int index)
{
    if (index < 0 || index >= rowCount())
        return;
    const auto& pack = rows[static_cast<size_t> (index)]->pack;
    if (pack.factory || ! liesInside (pack.file, device::DeviceLibrary::userFolder (productName)))
        return;
    if (wendmark::platform::moveToTrash (pack.file.getFullPathName().toStdString()))
        changedLater();
}

void DeviceListView::paint (juce::Graphics& g)
{
    paintLibraryPanel (g, viewport.getBounds(), fileHover);
    if (status.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffa6a2bdu));
        g.setFont (juce::Font (13.0f));
        g.drawText (status, statusArea, juce::Justification::centredLeft, true);
    }
    if (rows.empty())
        paintLibraryHint (g, viewport.getBounds(),
                          juce::String::fromUTF8 ("No devices yet \xe2\x80\x94 Add\xe2\x80\xa6 or drop .nam / .vorm / .kestrunerig packs here."),
                          juce::Colour (0xff6f6b86u));
}

void DeviceListView::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int bar = std::min (h, rowHeight);
    auto bottom = juce::Rectangle<int> (0, h - bar, w, bar);
    addButton.setBounds (bottom.removeFromLeft (56));
    bottom.removeFromLeft (6);
    revealButton.setBounds (bottom.removeFromLeft (92));
    bottom.removeFromLeft (12);
    statusArea = bottom;
    viewport.setBounds (0, 0, w, std::max (0, h - 32));
    rebuild();
}

bool DeviceListView::isInterestedInFileDrag (const juce::StringArray& files)
{
    const auto paths = filesOf (files);
    return std::any_of (paths.begin(), paths.end(), [] (const juce::File& f) { return isDeviceImportable (f); });
}

void DeviceListView::fileDragEnter (const juce::StringArray&, int, int)
{
    fileHover = true;
    repaint();
}

void DeviceListView::fileDragExit (const juce::StringArray&)
{
    fileHover = false;
    repaint();
}

void DeviceListView::filesDropped (const juce::StringArray& files, int, int)
{
    fileHover = false;
    importPaths (filesOf (files));
    repaint();
}
} // namespace kestruneamp
