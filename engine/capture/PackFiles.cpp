#include "capture/PackFiles.h"

#include "capture/DeviceLibrary.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace kestruneamp::device
{
namespace
{
// The parts of a pack-relative name; empty parts and "." stand for the folder itself.
std::vector<std::string_view> partsOf (std::string_view name)
{
    std::vector<std::string_view> parts;
    while (! name.empty())
    {
        const auto slash = name.find ('/');
        const auto part = name.substr (0, slash);
        if (! part.empty() && part != ".")
            parts.push_back (part);
        name = slash == std::string_view::npos ? std::string_view() : name.substr (slash + 1);
    }
    return parts;
}

bool liesInside (const std::filesystem::path& folder, const std::filesystem::path& file)
{
    std::error_code error;
    const auto root = std::filesystem::canonical (folder, error);
    if (error)
        return false;
    const auto target = std::filesystem::canonical (file, error);
    if (error)
        return false;

    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t)
        if (t == target.end() || *r != *t)
            return false;
    return t != target.end();
}
} // namespace

std::optional<std::filesystem::path> findPackEntry (const std::filesystem::path& folder, std::string_view part)
{
    std::error_code error;
    const auto exact = folder / std::filesystem::path (std::string (part));
    if (std::filesystem::exists (std::filesystem::symlink_status (exact, error)))
        return exact;

    const auto wanted = textOf (part);
    std::optional<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
    {
        if (! textOf (it->path().filename().native()).equalsIgnoreCase (wanted))
            continue;
        if (found)
            return std::nullopt; // two candidates: the pack is ambiguous here
        found = it->path();
    }
    return found;
}

bool isSafePackFileName (std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '~')
        return false;
    if (name.find ('\\') != std::string_view::npos || name.find ('\0') != std::string_view::npos)
        return false;

    for (const auto part : partsOf (name))
        if (part == "..")
            return false;
    return true;
}

std::optional<std::filesystem::path> findInPackFolder (const std::filesystem::path& folder, std::string_view name)
{
    if (! isSafePackFileName (name))
        return std::nullopt;

    const auto parts = partsOf (name);
    if (parts.empty())
        return std::nullopt;

    auto current = folder;
    for (const auto part : parts)
    {
        auto next = findPackEntry (current, part);
        if (! next)
            return std::nullopt;
        current = std::move (*next);
    }

    if (! liesInside (folder, current))
        return std::nullopt;
    return current;
}

std::optional<juce::MemoryBlock> readWholeFile (const std::filesystem::path& file, std::size_t maxBytes)
{
    std::error_code error;
    // Only regular files: a pipe or a device named like a capture would stall the scan.
    if (! std::filesystem::is_regular_file (file, error))
        return std::nullopt;
    const auto size = std::filesystem::file_size (file, error);
    if (error || size > maxBytes)
        return std::nullopt;

    std::unique_ptr<std::FILE, int (*) (std::FILE*)> stream (std::fopen (file.c_str(), "rb"), &std::fclose);
    if (stream == nullptr)
        return std::nullopt;

    juce::MemoryBlock bytes (static_cast<std::size_t> (size));
    if (size > 0 && std::fread (bytes.getData(), 1, bytes.getSize(), stream.get()) != bytes.getSize())
        return std::nullopt;
    return bytes;
}

std::optional<juce::MemoryBlock> readZipEntry (const std::filesystem::path& archive, const juce::String& name,
                                               std::size_t maxBytes)
{
    std::error_code error;
    if (! std::filesystem::is_regular_file (archive, error))
        return std::nullopt;

    juce::ZipFile zip (fileOf (archive));
    const int index = zip.getIndexOfFileName (name, true);
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr || entry->uncompressedSize < 0 || static_cast<std::uint64_t> (entry->uncompressedSize) > maxBytes)
        return std::nullopt;

    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
    if (stream == nullptr)
        return std::nullopt;

    // The declared size bounds what is read; an entry that gives less is damaged.
    juce::MemoryBlock bytes (static_cast<std::size_t> (entry->uncompressedSize));
    std::size_t filled = 0;
    while (filled < bytes.getSize())
    {
        const auto chunk = static_cast<int> (std::min<std::size_t> (bytes.getSize() - filled, 1u << 20));
        const int got = stream->read (static_cast<char*> (bytes.getData()) + filled, chunk);
        if (got <= 0)
            return std::nullopt;
        filled += static_cast<std::size_t> (got);
    }
    return bytes;
}

juce::String textOf (std::string_view utf8)
{
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

juce::MemoryBlock DeviceLibrary::readPackFile (const Pack& pack, const juce::String& name)
{
    try
    {
        if (pack.singleFile)
            return readWholeFile (pathOf (pack.file), maxCaptureBytes).value_or (juce::MemoryBlock());

        const auto utf8 = name.toStdString();
        if (! isSafePackFileName (utf8))
            return {};

        const auto limit = name.equalsIgnoreCase ("rig.json") ? maxRigTextBytes : maxCaptureBytes;
        if (pack.zipped)
            return readZipEntry (pathOf (pack.file), name, limit).value_or (juce::MemoryBlock());

        const auto file = findInPackFolder (pathOf (pack.file), utf8);
        return file ? readWholeFile (*file, limit).value_or (juce::MemoryBlock()) : juce::MemoryBlock();
    }
    catch (...)
    {
        // Out of memory on a large file reads as a file that cannot be read.
        return {};
    }
}
} // namespace kestruneamp::device
