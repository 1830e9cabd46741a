#pragma once

#include "capture/RigRecords.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestruneamp::device
{
// Finds the captured devices one product may play in one gear slot and puts them in the order of
// the device menu. Two places: the shared factory folder, of which a product sees only what its
// set list names, and the product's own "Devices" folder in the user's data, subfolders
// included. A device is a rig folder (a folder holding "rig.json"), a zipped rig pack
// (".kestrunerig.zip") or a single capture file (".nam", ".vorm").
//
// The library keeps nothing: every call reads the folders again. Callers run it on the message
// thread (or in the processor's constructor); it takes no lock.
class DeviceLibrary
{
public:
    enum Slot : std::int32_t
    {
        pedal = 0,
        amp = 1,         // preamp or amplifier
        unspecified = 2, // passes every slot filter
        other = 3,       // never listed
    };

    enum ToneType : std::int32_t
    {
        clean = 0,
        edge = 1,
        crunch = 2,
        hiGain = 3,
        modern = 4,
    };

    // Reading a pack file never allocates more than this: a crafted archive may declare entries
    // of several gigabytes.
    static constexpr std::size_t maxRigTextBytes = 16u * 1024u * 1024u;
    static constexpr std::size_t maxCaptureBytes = 67108864u; // the capture container's text limit

    // One device. A value: copies share nothing with their source.
    struct Pack
    {
        juce::String name;  // file or folder name up to its first "."; a capture's "gear_model"
        juce::String alias; // the rig's name; a capture's "alias"
        juce::File file;    // the rig folder, the zip file or the capture file
        bool zipped = false;
        bool singleFile = false;
        bool factory = false;
        std::int32_t toneType = clean;
        Slot slot = unspecified;
        juce::String id;              // the rig's rig_id; empty for single captures
        juce::String family;          // the rig's family_id; empty for single captures
        juce::StringArray folderPath; // folders between the user "Devices" folder and the device
        std::int64_t modified = 0;    // ms since 1970; 0 for single captures or an unreadable file
        wendmark::rigplayer::Rig rig;

        // name, or alias when name is empty: what menus and lists show.
        juce::String displayName() const;
    };

    // One entry of the device menu: the devices of one family, or one device of its own.
    struct Item
    {
        juce::String title;
        juce::Array<int> devices; // indices into the list the tree was built from
        juce::StringArray labels; // one short label per device, same order
    };

    // One user subfolder of the menu.
    struct Folder
    {
        juce::String name;
        std::vector<Item> items;
        std::vector<Folder> children;
    };

    struct Tree
    {
        std::vector<Item> factory;
        std::vector<Item> user; // lying directly in "Devices"
        std::vector<Folder> folders;
    };

    // The devices of a product for a slot (unspecified: every slot), in menu order; with
    // resolveDuplicates one device per rig identity. Never fails: what cannot be read is left out.
    static juce::Array<Pack> scan (const juce::String& productName, Slot slot, bool resolveDuplicates);

    // The product's user devices folder, created when it is not an existing folder.
    static juce::File userFolder (const juce::String& productName);

    // Appends the devices found in folder. With a set list, only entries it names exactly are
    // taken; plain folders are descended into while depth is above 0, except a link that leads
    // back onto the folders being read (the scan's folder trail).
    static void scanFolder (const juce::File& folder, bool factory, juce::Array<Pack>& list,
                            const juce::StringArray& folderPath, int depth, const juce::StringArray* setList = nullptr);

    static Tree buildFolders (const juce::Array<Pack>& list);

    // Every device index of the tree once: factory items, user items, then the folders depth first.
    static juce::Array<int> menuOrder (const Tree& tree);

    // The bytes of a named file of a device: the whole capture of a single-file device (whatever
    // the name), an archive entry matched ignoring case, or a file inside a rig folder (exact
    // name first, then a unique match ignoring case). A name that could reach outside the pack
    // reads nothing. Empty when missing, unreadable or too large; never throws.
    static juce::MemoryBlock readPackFile (const Pack& pack, const juce::String& name);
};

// Vocabularies of words written in rig descriptions and capture metadata; trimmed and lower-cased
// before the comparison, and never failing.
DeviceLibrary::ToneType toneTypeFromText (std::string_view text); // anything unknown is clean
DeviceLibrary::Slot slotFromText (std::string_view text);         // empty: unspecified; unknown: other

// The text stored under key, empty when absent.
std::string metaValue (const wendmark::rigplayer::TextMap& map, const std::string& key);
} // namespace kestruneamp::device
