#include "CabinetFiles.h"

#include "cabir/IrLibrary.h"
#include "channels/Channels.h"
#include "channels/IrFiles.h"
#include "channels/LineupNode.h"
#include "kit/FolderEntries.h"
#include "platform/Trash.h"
#include "processor/AmpProcessor.h"
#include "processor/SettingsStore.h"
#include "processor/Workspace.h"
#include "tables/ConsoleKeys.h"

#include <filesystem>

namespace kestruneamp::face
{
namespace
{
// The name moveInto gives a file for the typed text.
juce::String renamedTo (const juce::File& file, const juce::String& typed)
{
    const auto name = typedName (typed);
    if (name.isEmpty())
        return {};
    const auto base = name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
    return typedName (base + file.getFileExtension());
}

// Opens one silent workspace change for its lifetime.
struct SilentChange
{
    explicit SilentChange (Workspace& w) : workspace (w) { workspace.beginChange(); }
    ~SilentChange() { workspace.endChange(); }
    Workspace& workspace;
};
} // namespace

CabinetFiles::CabinetFiles (AmpProcessor& p, channels::Channels& c) : processor (p), channels (c)
{
}

juce::File CabinetFiles::userFolder() const
{
    return device::IrLibrary::userFolder (processor.getProduct().chainKind == 1 ? "Bass IRs" : "IRs");
}

juce::File rememberedFolder (const Product& product, const juce::Identifier& key)
{
    const auto setting = wendmark::appkit::SettingsStore::forProduct (product).get (key, "").toString();
    if (juce::File::isAbsolutePath (setting) && juce::File (setting).isDirectory())
        return juce::File (setting);
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File CabinetFiles::chooserFolder() const
{
    return rememberedFolder (processor.getProduct(), keys::cabFolder);
}

juce::File CabinetFiles::suggestedSaveFile (const juce::File& entry) const
{
    return chooserFolder().getChildFile (juce::String (processor.getProduct().name) + "-IR-" + channels::stripNumbering (entry)
                                         + entry.getFileExtension());
}

void CabinetFiles::rememberFolder (const juce::File& chosen) const
{
    wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).set (keys::cabFolder, chosen.getParentDirectory().getFullPathName());
}

bool CabinetFiles::copyOnto (const juce::File& source, const juce::File& target)
{
    if (source == target)
        return source.existsAsFile();
    if (! source.existsAsFile() || target.isDirectory())
        return false;
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    return source.copyFileTo (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary();
}

int CabinetFiles::indexOf (const juce::StringArray& list, const juce::File& file)
{
    for (int i = 0; i < list.size(); ++i)
        if (juce::File (list[i]) == file)
            return i;
    return -1;
}

bool CabinetFiles::rename (const juce::File& file, const juce::String& typed)
{
    const auto j = indexOf (channels.irFiles, file);
    SilentChange change (processor.workspace());
    if (j < channels.factoryCount || j >= channels.irFiles.size())
        return false;
    const auto name = renamedTo (file, typed);
    if (name.isEmpty() || ! moveInto (userFolder(), file, typed))
        return false;

    const auto renamed = file.getSiblingFile (name);
    const auto oldName = file.getFileNameWithoutExtension();
    const auto newName = renamed.getFileNameWithoutExtension();
    auto node = channels::findLineupNode (processor, channels.lineup->stateTag);
    for (auto child : node)
        if (child.hasType (channels::keys::channel) && child.getProperty (channels::keys::cabinet).toString() == oldName)
            child.setProperty (channels::keys::cabinet, newName, nullptr);
    if (channels.userIrName() == oldName)
        channels.storeIrNames (renamed);
    channels.reloadIrList();
    return true;
}

int CabinetFiles::remove (const juce::File& file)
{
    const auto j = indexOf (channels.irFiles, file);
    if (j < channels.factoryCount || j >= channels.irFiles.size())
        return -1;
    const auto folder = userFolder();
    if (file.getFullPathName().isEmpty() || ! file.exists() || file == folder || ! liesInside (file, folder))
        return -1;
    if (! wendmark::platform::moveToTrash (std::filesystem::path (file.getFullPathName().toStdString())))
        return -1;
    channels.reloadIrList();
    return j;
}
} // namespace kestruneamp::face
