#include "DeviceImport.h"

#include "cabir/IrImport.h"
#include "cabir/IrLibrary.h"
#include "capture/DeviceLibrary.h"
#include "capture/RigReader.h"
#include "platform/Trash.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kestruneamp
{
namespace
{
namespace fs = std::filesystem;

// How many folder levels a rig folder copy descends at most.
constexpr int deepestCopy = 32;

bool isZippedRigPack (const juce::File& path)
{
    return path.existsAsFile() && path.getFileName().endsWithIgnoreCase (".kestrunerig.zip");
}

bool isRigFolder (const juce::File& path)
{
    return path.isDirectory() && path.getChildFile ("rig.json").existsAsFile();
}

fs::path filePath (const juce::File& file)
{
    return fs::path (file.getFullPathName().toStdString());
}

// Copies a rig folder: sub-folders to the depth cap, files by content; a link to a folder is not
// followed (a link cycle cannot make the copy endless, and nothing outside the rig comes along).
bool copyFolder (const fs::path& from, const fs::path& to, int depth)
{
    std::error_code error;
    if (! fs::create_directory (to, error) && error)
        return false;
    if (depth >= deepestCopy)
        return true;
    fs::directory_iterator it (from, error);
    if (error)
        return false;
    for (; it != fs::directory_iterator(); it.increment (error))
    {
        if (error)
            return false;
        const auto& entry = *it;
        const auto target = to / entry.path().filename();
        std::error_code statusError;
        const auto own = entry.symlink_status (statusError);
        const auto resolved = entry.status (statusError);
        if (fs::is_directory (resolved))
        {
            if (fs::is_symlink (own))
                continue;
            if (! copyFolder (entry.path(), target, depth + 1))
                return false;
        }
        else if (fs::is_regular_file (resolved))
        {
            if (! fs::copy_file (entry.path(), target, error))
                return false;
        }
    }
    return ! error;
}

bool copyEntry (const juce::File& from, const juce::File& to)
{
    if (! from.isDirectory())
        return from.copyFileTo (to);
    if (copyFolder (filePath (from), filePath (to), 0))
        return true;
    std::error_code error;
    fs::remove_all (filePath (to), error);
    return false;
}

juce::String nameBeforeFirstDot (const juce::String& name)
{
    return name.containsChar ('.') ? name.upToFirstOccurrenceOf (".", false, false) : name;
}
} // namespace

bool isDeviceImportable (const juce::File& path)
{
    if (path.isDirectory())
        return isRigFolder (path);
    if (! path.existsAsFile())
        return false;
    return path.hasFileExtension ("nam;vorm") || isZippedRigPack (path);
}

juce::String rigIdOf (const juce::File& path)
{
    device::DeviceLibrary::Pack pack;
    pack.file = path;
    if (isZippedRigPack (path))
        pack.zipped = true;
    else if (! isRigFolder (path))
        return {};
    const auto bytes = device::DeviceLibrary::readPackFile (pack, "rig.json");
    if (bytes.getSize() == 0)
        return {};
    bool ok = false;
    const auto rig = wendmark::rigplayer::parseRig (
        std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()), ok);
    return juce::String (rig.rig_id).trim();
}

juce::Array<juce::File> packsWithRigId (const juce::File& folder, const juce::String& rigId)
{
    juce::Array<juce::File> packs;
    if (rigId.isEmpty())
        return packs;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto child = entry.getFile();
        if ((isZippedRigPack (child) || isRigFolder (child)) && rigIdOf (child) == rigId)
            packs.add (child);
    }
    return packs;
}

DeviceImport importDevices (const juce::Array<juce::File>& paths, const juce::String& productName)
{
    DeviceImport result;
    const auto userFolder = device::DeviceLibrary::userFolder (productName);
    const auto factoryFolder = device::IrLibrary::factoryFolder();

    for (const auto& path : paths)
    {
        if (! isDeviceImportable (path))
            continue;

        juce::Array<juce::File> olderCopies;
        if (const auto id = rigIdOf (path); id.isNotEmpty())
        {
            const auto setList = device::IrLibrary::readSets (factoryFolder, productName);
            juce::Array<juce::File> shipped;
            for (const auto& pack : packsWithRigId (factoryFolder, id))
                if (setList.contains (pack.getFileName()))
                    shipped.add (pack);
            if (! shipped.isEmpty())
            {
                result.refused.add (nameBeforeFirstDot (shipped.getFirst().getFileName()));
                continue;
            }
            olderCopies = packsWithRigId (userFolder, id);
            if (std::any_of (olderCopies.begin(), olderCopies.end(), [&] (const juce::File& f) {
                    return f.getFullPathName() == path.getFullPathName();
                }))
            {
                result.changed = true;
                continue;
            }
        }

        const auto destination = uniqueChildFile (userFolder, path.getFileName());
        if (! copyEntry (path, destination))
            continue;
        for (const auto& older : olderCopies)
            wendmark::platform::moveToTrash (filePath (older));
        // A new version of a rig takes the name of the copy it replaces.
        const auto plain = userFolder.getChildFile (path.getFileName());
        if (destination.getFullPathName() != plain.getFullPathName() && ! entryExists (plain))
            destination.moveFileTo (plain);
        result.changed = true;
    }
    return result;
}

juce::String refusalText (const juce::StringArray& refused)
{
    if (refused.isEmpty())
        return {};
    if (refused.size() == 1)
        return refused[0] + " already ships with KestruneAmp - not added";
    return refused.joinIntoString (", ") + " already ship with KestruneAmp - not added";
}
} // namespace kestruneamp
