#include "cabir/IrLibrary.h"

#include "platform/FilePaths.h"
#include "platform/FileTimes.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kestruneamp::device
{
namespace
{
namespace fs = std::filesystem;
using wendmark::platform::fileOf;
using wendmark::platform::pathOf;

bool isImpulseResponseFile (const fs::path& entry)
{
    const auto file = fileOf (entry);
    return file.hasFileExtension ("wav;aif;aiff") && ! file.getFileName().startsWithChar ('.');
}

// Folders first, then files; by name in natural order without case (a2 before a10).
bool comesFirst (const IrLibrary::Node& a, const IrLibrary::Node& b)
{
    if (a.isFolder != b.isFolder)
        return a.isFolder;
    return a.file.getFileName().compareNatural (b.file.getFileName(), false) < 0;
}

// The scan of one folder; the trail holds the folders from the root down to it, so a link that
// leads back onto them is left out instead of being followed for ever.
void scanInto (IrLibrary::Node& node, wendmark::platform::FolderTrail& trail)
{
    std::error_code error;
    const auto root = pathOf (node.file);
    for (fs::directory_iterator it (root, error), end; ! error && it != end; it.increment (error))
    {
        const auto& entry = it->path();
        if (wendmark::platform::isHidden (entry))
            continue;

        std::error_code statusError;
        if (fs::is_directory (entry, statusError))
        {
            if (! trail.enter (entry))
                continue;

            IrLibrary::Node child { fileOf (entry), true, {} };
            scanInto (child, trail);
            trail.leave();
            node.children.push_back (std::move (child));
        }
        else if (fs::exists (entry, statusError) && isImpulseResponseFile (entry))
        {
            node.children.push_back ({ fileOf (entry), false, {} });
        }
    }
    std::sort (node.children.begin(), node.children.end(), comesFirst);
}

void collectFiles (const IrLibrary::Node& node, juce::Array<juce::File>& files)
{
    for (const auto& child : node.children)
    {
        if (child.isFolder)
            collectFiles (child, files);
        else
            files.add (child.file);
    }
}
} // namespace

IrLibrary::Node IrLibrary::scan (const juce::File& folder)
{
    Node root { folder, true, {} };
    std::error_code error;
    const auto path = pathOf (folder);
    if (! fs::is_directory (path, error))
        return root;

    wendmark::platform::FolderTrail trail (path);
    if (trail.isStarted())
        scanInto (root, trail);
    return root;
}

juce::Array<juce::File> IrLibrary::listFiles (const juce::File& folder)
{
    return listFiles (scan (folder));
}

juce::Array<juce::File> IrLibrary::listFiles (const Node& scanned)
{
    juce::Array<juce::File> files;
    collectFiles (scanned, files);
    return files;
}
} // namespace kestruneamp::device
