// The device menu: factory items, user items and the user's subfolders. Devices of one family
// share an item, titled by the words their names share and labelled by what sets them apart.
#include "capture/DeviceLibrary.h"

#include <algorithm>
#include <map>

namespace kestruneamp::device
{
namespace
{
using Pack = DeviceLibrary::Pack;
using Item = DeviceLibrary::Item;
using Folder = DeviceLibrary::Folder;

bool naturallyBefore (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b) < 0;
}

// Every separator ends a word, so runs of separators and separators at either end give empty
// words; those count while names are compared and are dropped afterwards.
juce::StringArray wordsOf (const juce::String& name)
{
    juce::StringArray words;
    juce::String word;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
        {
            words.add (word);
            word.clear();
        }
        else
            word << juce::String::charToString (c);
    }
    words.add (word);
    return words;
}

juce::StringArray withoutEmpty (juce::StringArray words)
{
    words.removeEmptyStrings (false);
    return words;
}

juce::StringArray commonWords (const juce::Array<Pack>& list, const juce::Array<int>& devices)
{
    auto common = wordsOf (list.getReference (devices.getFirst()).displayName());
    for (int i = 1; i < devices.size(); ++i)
    {
        const auto words = wordsOf (list.getReference (devices[i]).displayName());
        int shared = 0;
        while (shared < common.size() && shared < words.size() && common[shared] == words[shared])
            ++shared;
        common.removeRange (shared, common.size() - shared);
    }
    return withoutEmpty (common);
}

bool aliasesSetApart (const juce::Array<Pack>& list, const juce::Array<int>& devices)
{
    juce::StringArray seen;
    for (const int index : devices)
    {
        const auto& alias = list.getReference (index).alias;
        if (alias.isEmpty() || seen.contains (alias, true))
            return false;
        seen.add (alias);
    }
    return true;
}

void nameItem (const juce::Array<Pack>& list, Item& item)
{
    const auto& first = list.getReference (item.devices.getFirst());
    const auto common = commonWords (list, item.devices);

    item.title = common.joinIntoString (" ");
    if (item.title.isEmpty())
        item.title = first.family.isNotEmpty() ? first.family : first.displayName();

    const bool byAlias = aliasesSetApart (list, item.devices);
    for (const int index : item.devices)
    {
        const auto& device = list.getReference (index);
        if (byAlias)
        {
            item.labels.add (device.alias);
            continue;
        }

        auto rest = withoutEmpty (wordsOf (device.displayName()));
        rest.removeRange (0, common.size());
        item.labels.add (rest.isEmpty() ? device.displayName() : rest.joinIntoString (" "));
    }
}

void sortByTitle (std::vector<Item>& items)
{
    std::stable_sort (items.begin(), items.end(), [] (const Item& a, const Item& b) { return naturallyBefore (a.title, b.title); });
}

std::vector<Item> itemsOfPass (const juce::Array<Pack>& list, bool factory)
{
    std::vector<Item> items;
    std::map<juce::String, std::size_t> byFamily;

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& device = list.getReference (i);
        if (device.factory != factory || ! device.folderPath.isEmpty())
            continue;

        if (device.family.isNotEmpty())
        {
            if (const auto found = byFamily.find (device.family); found != byFamily.end())
            {
                items[found->second].devices.add (i);
                continue;
            }
            byFamily[device.family] = items.size();
        }
        items.emplace_back().devices.add (i);
    }

    for (auto& item : items)
    {
        std::stable_sort (item.devices.begin(), item.devices.end(), [&] (int a, int b) {
            const auto& x = list.getReference (a);
            const auto& y = list.getReference (b);
            return x.toneType != y.toneType ? x.toneType < y.toneType : naturallyBefore (x.name, y.name);
        });
        nameItem (list, item);
    }

    sortByTitle (items);
    return items;
}

void sortFolders (std::vector<Folder>& folders)
{
    std::stable_sort (folders.begin(), folders.end(), [] (const Folder& a, const Folder& b) { return naturallyBefore (a.name, b.name); });
    for (auto& folder : folders)
    {
        sortByTitle (folder.items);
        sortFolders (folder.children);
    }
}

void appendFolderOrder (const std::vector<Folder>& folders, juce::Array<int>& order)
{
    for (const auto& folder : folders)
    {
        for (const auto& item : folder.items)
            order.addArray (item.devices);
        appendFolderOrder (folder.children, order);
    }
}
} // namespace

DeviceLibrary::Tree DeviceLibrary::buildFolders (const juce::Array<Pack>& list)
{
    Tree tree;
    tree.factory = itemsOfPass (list, true);
    tree.user = itemsOfPass (list, false);

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& device = list.getReference (i);
        if (device.folderPath.isEmpty())
            continue;

        auto* level = &tree.folders;
        Folder* folder = nullptr;
        for (const auto& name : device.folderPath)
        {
            auto found = std::find_if (level->begin(), level->end(), [&] (const Folder& f) { return f.name == name; });
            if (found == level->end())
            {
                level->push_back ({ name, {}, {} });
                found = level->end() - 1;
            }
            folder = &*found;
            level = &folder->children;
        }

        Item item;
        item.title = device.displayName();
        item.devices.add (i);
        item.labels.add (device.displayName());
        folder->items.push_back (std::move (item));
    }

    sortFolders (tree.folders);
    return tree;
}

juce::Array<int> DeviceLibrary::menuOrder (const Tree& tree)
{
    juce::Array<int> order;
    for (const auto* items : { &tree.factory, &tree.user })
        for (const auto& item : *items)
            order.addArray (item.devices);
    appendFolderOrder (tree.folders, order);
    return order;
}
} // namespace kestruneamp::device
