#include "Trash.h"

#include "Folders.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace wendmark::platform
{
namespace
{
namespace fs = std::filesystem;

RenameFunction& renameSeam()
{
    static RenameFunction current;
    return current;
}

int renameEntry (const fs::path& from, const fs::path& to)
{
    return renameSeam() ? renameSeam() (from.c_str(), to.c_str()) : ::rename (from.c_str(), to.c_str());
}

// The trash info's Path: the absolute path as a URI path, every byte other than unreserved
// characters and "/" percent-encoded.
std::string encodedPath (const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path)
    {
        const auto b = static_cast<unsigned char> (c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '/' || b == '-'
                           || b == '_' || b == '.' || b == '~';
        if (plain)
        {
            out += c;
        }
        else
        {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

// The deletion time in local time, as the trash info wants it: 2026-12-17T18:31:49.
std::string deletionDate()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char text[80];
    std::snprintf (text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The k-th candidate name in the trash: the name itself, then " 2", " 3", ... before its first dot.
std::string candidateName (const std::string& name, int k)
{
    if (k < 2)
        return name;

    const auto dot = name.find ('.', 1);
    const auto stem = dot == std::string::npos ? name : name.substr (0, dot);
    const auto rest = dot == std::string::npos ? std::string() : name.substr (dot);
    return stem + " " + std::to_string (k) + rest;
}

bool writeAll (int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const auto n = ::write (fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t> (n);
    }
    return true;
}

// Claims a free name: the info file is created exclusively, so two trashings never share a name.
// Returns the name, or empty when none could be claimed.
std::string claimName (const fs::path& trash, const std::string& name, const fs::path& original)
{
    const auto contents = "[Trash Info]\nPath=" + encodedPath (original.string()) + "\nDeletionDate=" + deletionDate() + "\n";

    for (int k = 1; k < 100000; ++k)
    {
        const auto candidate = candidateName (name, k);
        const auto info = trash / "info" / (candidate + ".trashinfo");
        const int fd = ::open (info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return {};
        }

        std::error_code error;
        const bool taken = fs::exists (fs::symlink_status (trash / "files" / candidate, error));
        const bool written = ! taken && writeAll (fd, contents);
        ::close (fd);
        if (written)
            return candidate;

        ::unlink (info.c_str());
        if (! taken)
            return {};
    }
    return {};
}

// Across file systems: copy the entry (links as links, folders whole) into the trash, then remove
// the original. A failed copy leaves the original untouched and removes the partial copy.
bool copyThenRemove (const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::copy (from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
    {
        std::error_code ignored;
        fs::remove_all (to, ignored);
        return false;
    }

    fs::remove_all (from, error);
    return ! error;
}
} // namespace

bool moveToTrash (const fs::path& path)
{
    if (path.empty())
        return false;

    std::error_code error;
    auto entry = fs::absolute (path, error).lexically_normal();
    if (error)
        return false;
    if (! entry.has_filename() && entry.has_parent_path() && entry != entry.root_path())
        entry = entry.parent_path(); // "folder/" names the folder (or the link) itself

    const auto name = entry.filename().string();
    if (name.empty() || name == "." || name == ".." || ! fs::exists (fs::symlink_status (entry, error)))
        return false;

    const auto trash = userApplicationSupport() / "Trash";
    fs::create_directories (trash / "files", error);
    fs::create_directories (trash / "info", error);
    if (! fs::is_directory (trash / "files") || ! fs::is_directory (trash / "info"))
        return false;

    const auto claimed = claimName (trash, name, entry);
    if (claimed.empty())
        return false;

    const auto target = trash / "files" / claimed;
    const auto info = trash / "info" / (claimed + ".trashinfo");

    bool moved = renameEntry (entry, target) == 0;
    if (! moved && errno == EXDEV)
        moved = copyThenRemove (entry, target);

    if (! moved && ! fs::exists (fs::symlink_status (target, error)))
        ::unlink (info.c_str());

    return moved;
}

void setTrashRenameForTesting (RenameFunction rename)
{
    renameSeam() = std::move (rename);
}
} // namespace wendmark::platform
