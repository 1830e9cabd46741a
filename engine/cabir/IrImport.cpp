#include "cabir/IrImport.h"

#include "platform/FilePaths.h"
#include "platform/FileTimes.h"
#include "platform/FolderTrail.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace kestruneamp
{
namespace
{
namespace fs = std::filesystem;
using wendmark::platform::fileOf;
using wendmark::platform::pathOf;

bool isIrFileName (const juce::String& name)
{
    return ! name.startsWithChar ('.')
           && (name.endsWithIgnoreCase (".wav") || name.endsWithIgnoreCase (".aif") || name.endsWithIgnoreCase (".aiff"));
}

bool isIrFile (const juce::File& file) { return file.existsAsFile() && isIrFileName (file.getFileName()); }

// A child by name, joined as a path: the framework's getChildFile would read a name starting with
// "~" as a home folder and climb on "..".
fs::path childPath (const fs::path& folder, const juce::String& name) { return folder / fs::path (name.toStdString()); }

void report (const ImportProgress& progress, int done, int total)
{
    if (progress)
        progress (done, total);
}

//==============================================================================
struct FolderCopy
{
    fs::path avoided; // the copy's own root: a source that holds its target never copies it again
    const ImportProgress& progress;
    int copied = 0;

    void copy (const fs::path& source, const fs::path& target, int depth)
    {
        std::vector<fs::path> children;
        std::error_code error;
        for (fs::directory_iterator it (source, error), end; ! error && it != end; it.increment (error))
            children.push_back (it->path());
        std::sort (children.begin(), children.end());

        for (const auto& child : children)
        {
            if (wendmark::platform::isHidden (child))
                continue;

            std::error_code statusError;
            const auto own = fs::symlink_status (child, statusError);
            if (statusError)
                continue;
            if (fs::is_symlink (own) && fs::is_directory (child, statusError))
                continue; // a link to a folder may lead back up the tree

            if (fs::is_directory (own))
            {
                if (depth < wendmark::platform::FolderTrail::deepest && fs::weakly_canonical (child, statusError) != avoided)
                    copy (child, target / child.filename(), depth + 1);
            }
            else if (isIrFile (fileOf (child)))
            {
                fs::create_directories (target, statusError);
                if (statusError || ! fs::is_directory (target, statusError))
                    continue;
                if (fs::copy_file (child, target / child.filename(), fs::copy_options::overwrite_existing, statusError))
                    report (progress, ++copied, 0);
            }
        }
    }
};

int copyFolder (const juce::File& source, const juce::File& target, const ImportProgress& progress)
{
    std::error_code error;
    FolderCopy folderCopy { fs::weakly_canonical (pathOf (target), error), progress };
    folderCopy.copy (pathOf (source), pathOf (target), 0);
    return folderCopy.copied;
}

//==============================================================================
// One archive entry that will be written: its index and the sanitised components of its path.
struct ArchiveEntry
{
    int index = 0;
    std::vector<juce::String> parts;
};

bool acceptedEntry (const juce::String& name, ArchiveEntry& entry)
{
    if (name.endsWithChar ('/'))
        return false;
    const auto lower = name.toLowerCase();
    if (! lower.endsWith (".wav") && ! lower.endsWith (".aif") && ! lower.endsWith (".aiff"))
        return false;

    juce::StringArray components;
    components.addTokens (name.replaceCharacter ('\\', '/'), "/", {});
    for (const auto& component : components)
    {
        const auto part = juce::File::createLegalFileName (component.trim());
        if (part.isEmpty() || part.startsWithChar ('.'))
            return false; // hidden parts, resource forks and every ".." climb
        entry.parts.push_back (part);
    }
    return ! entry.parts.empty();
}

bool liesInside (const fs::path& folder, const fs::path& root)
{
    std::error_code error;
    const auto resolved = fs::weakly_canonical (folder, error);
    if (error)
        return false;
    const auto relative = resolved.lexically_relative (root);
    return ! relative.empty() && *relative.begin() != "..";
}

// The archive's folder: the common root, else the archive's name less its extension; a name that
// would land on the target folder itself or hide becomes "Imported".
juce::String archiveFolderName (const juce::File& archive, const juce::String& root)
{
    auto name = root;
    if (name.isEmpty())
    {
        const auto fileName = archive.getFileName();
        name = juce::File::createLegalFileName (fileName.length() >= 5 ? fileName.dropLastCharacters (4) : juce::String());
    }
    if (name.isEmpty() || name.startsWithChar ('.'))
        return "Imported";
    return name;
}

int unpackArchive (const juce::File& archive, const juce::File& folder, const ImportProgress& progress)
{
    juce::ZipFile zip (archive);
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        ArchiveEntry entry { i, {} };
        if (const auto* e = zip.getEntry (i); e != nullptr && acceptedEntry (e->filename, entry))
            entries.push_back (std::move (entry));
    }
    if (entries.empty())
        return 0;

    juce::String root = entries.front().parts.front();
    for (const auto& entry : entries)
        if (entry.parts.size() < 2 || entry.parts.front() != root)
            root = {};

    const auto target = pathOf (uniqueChildFile (folder, archiveFolderName (archive, root)));
    std::error_code error;
    fs::create_directories (target, error);
    const auto resolvedTarget = fs::weakly_canonical (target, error);
    if (error)
        return 0;

    const auto total = static_cast<int> (entries.size());
    std::int64_t writtenInAll = 0;
    int count = 0;
    std::vector<char> block (8192);
    for (const auto& entry : entries)
    {
        auto output = target;
        for (size_t k = root.isEmpty() ? 0 : 1; k < entry.parts.size(); ++k)
            output = childPath (output, entry.parts[k]);

        const auto parent = output.parent_path();
        fs::create_directories (parent, error);
        if (error || ! fs::is_directory (parent, error) || ! liesInside (parent, resolvedTarget))
            continue;
        if (fs::exists (fs::symlink_status (output, error)))
            output = pathOf (uniqueChildFile (fileOf (parent), fileOf (output).getFileName()));

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (entry.index));
        if (in == nullptr)
            continue;

        const auto outputFile = fileOf (output);
        bool whole = true, archiveFull = false;
        {
            juce::FileOutputStream out (outputFile, 16384);
            if (out.failedToOpen())
                continue;

            std::int64_t readFromEntry = 0;
            for (;;)
            {
                const int n = in->read (block.data(), static_cast<int> (block.size()));
                if (n <= 0)
                    break;
                readFromEntry += n;
                if (readFromEntry > largestArchiveEntryBytes)
                {
                    whole = false; // its header may claim anything; what comes out counts
                    break;
                }
                writtenInAll += n;
                if (writtenInAll > largestArchiveBytes)
                {
                    whole = false;
                    archiveFull = true;
                    break;
                }
                if (! out.write (block.data(), static_cast<size_t> (n)))
                {
                    whole = false;
                    break;
                }
            }
            out.flush();
            whole = whole && out.getStatus().wasOk();
        }

        if (! whole)
        {
            outputFile.deleteFile();
            if (archiveFull)
                break;
            continue;
        }
        report (progress, ++count, total);
    }
    return count;
}
} // namespace

//==============================================================================
bool isIrImportable (const juce::File& path)
{
    if (path == juce::File())
        return false;
    return isIrFile (path) || path.isDirectory() || (path.existsAsFile() && path.hasFileExtension ("zip"));
}

int importIrs (const juce::File& source, const juce::File& folder) { return importIrs (source, folder, {}); }

int importIrs (const juce::File& source, const juce::File& folder, const ImportProgress& progress)
{
    if (source == juce::File())
        return 0;

    if (isIrFile (source))
    {
        const auto target = uniqueChildFile (folder, source.getFileName());
        if (! folder.createDirectory() || ! source.copyFileTo (target))
            return 0;
        report (progress, 1, 1);
        return 1;
    }
    if (source.isDirectory())
        return copyFolder (source, uniqueChildFile (folder, source.getFileName()), progress);
    if (source.existsAsFile() && source.hasFileExtension ("zip"))
        return unpackArchive (source, folder, progress);
    return 0;
}

juce::File uniqueChildFile (const juce::File& folder, const juce::String& name)
{
    const auto base = pathOf (folder);
    std::error_code error;
    const auto free = [&error] (const fs::path& p) { return ! fs::exists (fs::symlink_status (p, error)); };

    if (const auto plain = childPath (base, name); free (plain))
        return fileOf (plain);

    const int dot = name.indexOfChar ('.');
    const auto stem = dot < 0 ? name : name.substring (0, dot);
    const auto rest = dot < 0 ? juce::String() : name.substring (dot);
    for (int k = 2;; ++k)
        if (const auto candidate = childPath (base, stem + " " + juce::String (k) + rest); free (candidate))
            return fileOf (candidate);
}

int copyIrFolder (const juce::File& source, const juce::File& target) { return copyFolder (source, target, {}); }

bool listHoldsFile (const juce::Array<juce::File>& files, const juce::File& file)
{
    for (const auto& f : files)
        if (f.getFullPathName() == file.getFullPathName())
            return true;
    return false;
}
} // namespace kestruneamp
