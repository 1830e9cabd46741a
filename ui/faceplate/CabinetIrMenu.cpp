// The cabinet block's impulse-response menu: featured cabinets, the builder's catalog by style and
// its presets, then the user's files with their sub-folders.
#include "CabinetBlock.h"

#include "OnFirstMenu.h"
#include "processor/AmpProcessor.h"

#include "cabir/CabIrChoice.h"
#include "cabir/IrLibrary.h"

#include <algorithm>
#include <memory>

namespace kestruneamp
{
namespace
{
constexpr int featuredBase = 500;
constexpr int catalogBase = 600;
constexpr int presetBase = 800;
constexpr int fileBase = 1000;
constexpr size_t presetLimit = 200;
const juce::Colour itemColour { 0xffff8a3du };

bool holdsRealItem (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}

bool holdsFile (const device::IrLibrary::Node& node)
{
    for (const auto& child : node.children)
        if (child.isFolder ? holdsFile (child) : true)
            return true;
    return false;
}

// The tree's entries into the menu: files as items, folders with files as sub-menus; true when an
// item inside is ticked.
bool addEntries (juce::PopupMenu& menu, const device::IrLibrary::Node& folder, std::vector<juce::File>& files,
                 const juce::File& userFolder, const juce::String* chosenFrom)
{
    bool anyTicked = false;
    for (const auto& entry : folder.children)
    {
        if (entry.isFolder)
        {
            if (! holdsFile (entry))
                continue;
            juce::PopupMenu sub;
            const bool ticked = addEntries (sub, entry, files, userFolder, chosenFrom);
            menu.addSubMenu (entry.file.getFileName(), sub, true, nullptr, ticked);
            anyTicked = anyTicked || ticked;
            continue;
        }
        files.push_back (entry.file);
        const bool ticked = chosenFrom != nullptr
                            && CabinetBlock::relativeTo (userFolder, entry.file) == *chosenFrom;
        juce::PopupMenu::Item item (entry.file.getFileNameWithoutExtension());
        item.itemID = fileBase - 1 + static_cast<int> (files.size());
        item.isTicked = ticked;
        item.colour = itemColour;
        menu.addItem (item);
        anyTicked = anyTicked || ticked;
    }
    return anyTicked;
}

void addItem (juce::PopupMenu& menu, int id, const juce::String& text, bool ticked)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isTicked = ticked;
    item.colour = itemColour;
    menu.addItem (item);
}
} // namespace

juce::PopupMenu CabinetBlock::catalogByStyle (const std::vector<device::Cabinets::Cabinet>& catalog)
{
    // "Typical" (in any case) is left out; styles, then names, sort byte by byte, so styles that
    // differ only in case make two groups.
    std::vector<size_t> order;
    for (size_t j = 0; j < catalog.size(); ++j)
        if (! catalog[j].style.equalsIgnoreCase ("Typical"))
            order.push_back (j);
    std::stable_sort (order.begin(), order.end(), [&catalog] (size_t a, size_t b) {
        const auto styleA = catalog[a].style.toStdString(), styleB = catalog[b].style.toStdString();
        if (styleA != styleB)
            return styleA < styleB;
        return catalog[a].name.toStdString() < catalog[b].name.toStdString();
    });

    juce::PopupMenu menu;
    for (size_t start = 0; start < order.size();)
    {
        const auto& style = catalog[order[start]].style;
        juce::PopupMenu group;
        size_t end = start;
        for (; end < order.size() && catalog[order[end]].style == style; ++end)
            addItem (group, catalogBase + static_cast<int> (order[end]), catalog[order[end]].name, false);
        if (holdsRealItem (group))
            menu.addSubMenu (style.toUpperCase(), group, true);
        start = end;
    }
    return menu;
}

juce::PopupMenu CabinetBlock::irMenu (std::vector<juce::File>& files, std::vector<device::Cabinets::Cabinet>& presets)
{
    // One scan serves the rescan and the menu.
    const auto folder = userFolder();
    const auto tree = device::IrLibrary::scan (folder);
    rescanUserIrs (tree);
    const auto choice = processor.currentCabIr();

    // The featured cabinet that equals the chosen drawn cabinet; where it was picked plays no part.
    const auto& featured = device::Cabinets::featured (cabKind);
    int tickedFeatured = -1;
    cabir::State description;
    if (describesDrawn (choice, description))
        for (size_t j = 0; j < featured.size() && tickedFeatured < 0; ++j)
            if (featured[j].state == description)
                tickedFeatured = static_cast<int> (j);

    juce::PopupMenu menu;
    for (size_t j = 0; j < featured.size(); ++j)
        addItem (menu, featuredBase + static_cast<int> (j), featured[j].name, static_cast<int> (j) == tickedFeatured);

    auto builder = catalogByStyle (device::Cabinets::all (cabKind));
    presets = device::Cabinets::builderPresetFolder (cabKind);
    if (presets.size() > presetLimit)
        presets.resize (presetLimit);
    if (! presets.empty())
    {
        builder.addSeparator();
        builder.addSectionHeader ("MY PRESETS");
        for (size_t j = 0; j < presets.size(); ++j)
            addItem (builder, presetBase + static_cast<int> (j), presets[j].name, false);
    }
    if (holdsRealItem (builder))
    {
        menu.addSeparator();
        menu.addSubMenu ("BUILDER", builder, true);
    }

    if (holdsFile (tree))
    {
        if (holdsRealItem (menu))
            menu.addSeparator();
        addEntries (menu, tree, files, folder, choice.embedded != nullptr ? &choice.from : nullptr);
    }
    return menu;
}

void CabinetBlock::showIrMenu()
{
    auto files = std::make_shared<std::vector<juce::File>>();
    auto presets = std::make_shared<std::vector<device::Cabinets::Cabinet>>();
    const auto menu = irMenu (*files, *presets);

    menuOpen = true;
    juce::WeakReference<CabinetBlock> weak (this);
    onfirst::show (menu, &irSelector, juce::PopupMenu::Options().withTargetComponent (&irSelector),
                   [weak, files, presets] (int id) {
                       if (auto* block = weak.get())
                       {
                           block->menuOpen = false;
                           block->irMenuChosen (id, *files, *presets);
                       }
                   });
}

void CabinetBlock::irMenuChosen (int id, const std::vector<juce::File>& files,
                                 const std::vector<device::Cabinets::Cabinet>& presets)
{
    if (id >= fileBase)
    {
        const auto j = static_cast<size_t> (id - fileBase);
        if (j < files.size())
            processor.loadUserIrFile (files[j]);
        refreshChoice (false, true);
    }
    else if (id >= featuredBase && id < catalogBase)
        selectChoice (id - featuredBase);
    else if (id >= catalogBase && id < presetBase)
    {
        const auto j = static_cast<size_t> (id - catalogBase);
        const auto& catalog = device::Cabinets::all (cabKind);
        if (j >= catalog.size())
            return;
        remember (2, static_cast<int> (j), {});
        processor.requestCabSynth (catalog[j].state, false);
        refreshChoice (true, false);
    }
    else if (id >= presetBase && id < fileBase)
    {
        const auto j = static_cast<size_t> (id - presetBase);
        if (j >= presets.size())
            return;
        remember (3, -1, presets[j].file);
        processor.requestCabSynth (presets[j].state, false);
        refreshChoice (true, false);
    }
}
} // namespace kestruneamp
