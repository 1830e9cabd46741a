#pragma once

#include <filesystem>
#include <functional>

// The user's trash, kept the freedesktop way: the entry moves to $XDG_DATA_HOME/Trash/files under
// a free name, and a Trash/info/<name>.trashinfo file records its original path and the deletion
// time, so the desktop's trash can list and restore it. The framework's trash writes no info and
// fails across file systems; it is not used. Message thread (it blocks while it copies).
namespace wendmark::platform
{
// Moves a file, folder or link (the link itself, never its target) to the trash. Across file
// systems the entry is copied (links as links) and then removed. True when the entry is in the
// trash and gone from its place; on failure the original stays where it was.
bool moveToTrash (const std::filesystem::path& path);

// Test seam: replaces the rename call the trash uses (an empty function restores ::rename), so a
// test can answer EXDEV as a move across devices does. Not for concurrent use.
using RenameFunction = std::function<int (const char* from, const char* to)>;
void setTrashRenameForTesting (RenameFunction rename);
} // namespace wendmark::platform
