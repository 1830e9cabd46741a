#include "capture/DeviceLibrary.h"

#include "capture/CaptureMetadata.h"
#include "capture/PackFiles.h"
#include "capture/RigReader.h"
#include "platform/FileTimes.h"
#include "platform/FolderTrail.h"
#include "platform/MakerFolders.h"

#include <algorithm>

namespace kestruneamp::device
{
namespace
{
using wendmark::rigplayer::RigUnit;

constexpr int userFolderDepth = 8;

bool isRigFolder (const std::filesystem::path& folder)
{
    std::error_code error;
    const auto rigJson = findPackEntry (folder, "rig.json");
    return rigJson && std::filesystem::exists (*rigJson, error) && ! std::filesystem::is_directory (*rigJson, error);
}

bool isZippedPack (const juce::String& name)
{
    return name.endsWithIgnoreCase (".kestrunerig.zip");
}

void readRigPack (const std::filesystem::path& entry, bool zipped, bool factory, const juce::StringArray& folderPath,
                  juce::Array<DeviceLibrary::Pack>& list)
{
    DeviceLibrary::Pack pack;
    pack.file = fileOf (entry);
    pack.zipped = zipped;
    pack.factory = factory;
    pack.folderPath = folderPath;
    pack.modified = wendmark::platform::modificationTimeMs (entry).value_or (0);

    const auto text = DeviceLibrary::readPackFile (pack, "rig.json");
    if (text.isEmpty())
        return;

    bool accepted = false;
    pack.rig = wendmark::rigplayer::parseRig (std::string_view (static_cast<const char*> (text.getData()), text.getSize()), accepted);
    if (! accepted || pack.rig.chain.empty())
        return;

    pack.name = pack.file.getFileName().upToFirstOccurrenceOf (".", false, false).trim();
    pack.alias = textOf (pack.rig.name).trim();
    pack.id = textOf (pack.rig.rig_id).trim();
    pack.family = textOf (pack.rig.family_id).trim();
    if (pack.name.isEmpty())
        pack.name = pack.alias;

    const auto& chain = pack.rig.chain;
    const auto first = std::find_if (chain.begin(), chain.end(), [] (const RigUnit& unit) { return unit.kind != RigUnit::other; });
    if (first != chain.end())
    {
        pack.toneType = toneTypeFromText (first->tone_type);
        pack.slot = slotFromText (first->slot);
    }

    list.add (std::move (pack));
}

// A capture file is always listed, however little of its metadata can be read.
void readSingleCapture (const std::filesystem::path& entry, bool factory, const juce::StringArray& folderPath,
                        juce::Array<DeviceLibrary::Pack>& list)
{
    const auto meta = readCaptureMetadata (entry);

    DeviceLibrary::Pack pack;
    pack.file = fileOf (entry);
    pack.singleFile = true;
    pack.factory = factory;
    pack.folderPath = folderPath;
    pack.toneType = toneTypeFromText (metaValue (meta, "tone_type"));

    auto slotWord = metaValue (meta, "slot");
    if (slotWord.empty())
        slotWord = metaValue (meta, "gear_type");
    pack.slot = slotFromText (slotWord);

    pack.name = textOf (metaValue (meta, "gear_model"));
    if (pack.name.isEmpty())
        pack.name = pack.file.getFileNameWithoutExtension();
    pack.alias = textOf (metaValue (meta, "alias")).trim();

    const auto shown = pack.displayName().toStdString();
    RigUnit unit;
    unit.kind = RigUnit::nam;
    unit.tone_type = metaValue (meta, "tone_type");
    unit.circuit = metaValue (meta, "device");
    unit.captures.name = shown;
    unit.captures.files.emplace_back().file = pack.file.getFileName().toStdString();

    pack.rig.name = shown;
    pack.rig.chain.push_back (std::move (unit));
    list.add (std::move (pack));
}

// The devices of one existing folder. A plain folder is descended into while depth is above 0 and
// the trail lets the walk in: a link back onto the folders being read is left out.
void scanEntries (const std::filesystem::path& root, bool factory, juce::Array<DeviceLibrary::Pack>& list,
                  const juce::StringArray& folderPath, int depth, const juce::StringArray* setList,
                  wendmark::platform::FolderTrail& trail)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it (root, error), end; ! error && it != end; it.increment (error))
    {
        const auto& entry = it->path();
        const auto name = textOf (entry.filename().native());
        if (setList != nullptr && ! setList->contains (name))
            continue;

        std::error_code statusError;
        const bool isFolder = std::filesystem::is_directory (entry, statusError);
        const bool isFile = ! isFolder && std::filesystem::exists (entry, statusError);

        if (isFolder && isRigFolder (entry))
            readRigPack (entry, false, factory, folderPath, list);
        else if (isFile && isZippedPack (name))
            readRigPack (entry, true, factory, folderPath, list);
        else if (isFile && fileOf (entry).hasFileExtension ("nam;vorm"))
            readSingleCapture (entry, factory, folderPath, list);
        else if (isFolder && depth > 0 && trail.enter (entry))
        {
            auto path = folderPath;
            path.add (name);
            scanEntries (entry, factory, list, path, depth - 1, nullptr, trail);
            trail.leave();
        }
    }
}

// One device per rig identity: a factory device beats a user device, then the newer file, then
// the name that sorts first.
juce::Array<DeviceLibrary::Pack> withoutDuplicates (juce::Array<DeviceLibrary::Pack> list)
{
    juce::Array<DeviceLibrary::Pack> kept;
    for (auto& device : list)
    {
        if (device.singleFile || device.id.isEmpty())
        {
            kept.add (std::move (device));
            continue;
        }

        auto* held = std::find_if (kept.begin(), kept.end(),
                                   [&] (const DeviceLibrary::Pack& other) { return ! other.singleFile && other.id == device.id; });
        if (held == kept.end())
        {
            kept.add (std::move (device));
            continue;
        }

        const bool replaces = held->factory != device.factory
                                  ? device.factory
                              : held->modified != device.modified ? device.modified > held->modified
                                                                  : device.name.compare (held->name) < 0;
        if (replaces)
            *held = std::move (device);
    }
    return kept;
}
} // namespace

juce::String DeviceLibrary::Pack::displayName() const
{
    return name.isNotEmpty() ? name : alias;
}

juce::File DeviceLibrary::userFolder (const juce::String& productName)
{
    auto folder = wendmark::platform::makerDataFolder().getChildFile (productName).getChildFile ("Devices");
    if (! folder.isDirectory())
        folder.createDirectory(); // when this fails there are simply no user devices
    return folder;
}

void DeviceLibrary::scanFolder (const juce::File& folder, bool factory, juce::Array<Pack>& list,
                                const juce::StringArray& folderPath, int depth, const juce::StringArray* setList)
{
    const auto root = pathOf (folder);
    std::error_code error;
    if (! std::filesystem::is_directory (root, error))
        return;

    wendmark::platform::FolderTrail trail (root);
    scanEntries (root, factory, list, folderPath, depth, setList, trail);
}

juce::Array<DeviceLibrary::Pack> DeviceLibrary::scan (const juce::String& productName, Slot slot, bool resolveDuplicates)
{
    const auto factoryFolder = wendmark::platform::factoryFolder();
    const auto sets = wendmark::platform::readSets (factoryFolder, productName);

    juce::Array<Pack> list;
    scanFolder (factoryFolder, true, list, {}, 0, &sets);
    scanFolder (userFolder (productName), false, list, {}, userFolderDepth, nullptr);

    list.removeIf ([] (const Pack& device) { return device.slot == other; });
    if (resolveDuplicates)
        list = withoutDuplicates (std::move (list));
    if (slot != unspecified)
        list.removeIf ([slot] (const Pack& device) { return device.slot != slot && device.slot != unspecified; });

    juce::Array<Pack> ordered;
    const auto order = menuOrder (buildFolders (list));
    ordered.ensureStorageAllocated (order.size());
    for (const int index : order)
        ordered.add (std::move (list.getReference (index)));
    return ordered;
}
} // namespace kestruneamp::device
