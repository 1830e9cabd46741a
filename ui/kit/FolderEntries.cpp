#include "FolderEntries.h"

#include <filesystem>
#include <system_error>

namespace kestruneamp
{
namespace
{
namespace fs = std::filesystem;

fs::path filePath (const juce::File& file)
{
    return fs::path (file.getFullPathName().toStdString());
}

bool samePath (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName() == b.getFullPathName();
}
} // namespace

bool entryExists (const juce::File& path)
{
    std::error_code error;
    return fs::exists (fs::symlink_status (filePath (path), error));
}

bool liesInside (const juce::File& entry, const juce::File& folder)
{
    std::error_code error;
    const auto own = filePath (entry);
    // The entry's folder is resolved, the entry itself is not: a link is judged by where it sits.
    const auto placed = fs::weakly_canonical (own.parent_path(), error) / own.filename();
    if (error)
        return false;
    const auto root = fs::weakly_canonical (filePath (folder), error);
    if (error)
        return false;
    auto r = root.begin();
    auto p = placed.begin();
    for (; r != root.end(); ++r, ++p)
    {
        if (r->empty() && std::next (r) == root.end())
            break; // a trailing separator
        if (p == placed.end() || *p != *r)
            return false;
    }
    return p != placed.end() && ! p->empty();
}

juce::String typedName (const juce::String& text)
{
    const auto name = juce::File::createLegalFileName (text.trim()).trim();
    if (name.isEmpty() || name.startsWithChar ('.'))
        return {};
    return name;
}

bool moveInto (const juce::File& root, const juce::File& entry, const juce::String& text)
{
    if (! entryExists (entry) || samePath (entry, root) || ! liesInside (entry, root))
        return false;
    auto name = typedName (text);
    if (name.isEmpty())
        return false;
    if (! entry.isDirectory())
    {
        const auto base = name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
        name = typedName (base + entry.getFileExtension());
        if (name.isEmpty())
            return false;
    }
    const auto destination = entry.getSiblingFile (name);
    if (samePath (destination, entry))
        return true;
    if (entryExists (destination))
        return false;
    std::error_code error;
    fs::rename (filePath (entry), filePath (destination), error);
    return ! error;
}
} // namespace kestruneamp
