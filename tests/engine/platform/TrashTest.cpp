#include "platform/Trash.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace platform = wendmark::platform;
namespace fs = std::filesystem;
using kestrune::testing::ScopedTempHome;

namespace
{
std::string readText (const fs::path& file)
{
    std::ifstream in (file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText (const fs::path& file, const std::string& text)
{
    fs::create_directories (file.parent_path());
    std::ofstream (file) << text;
}

// Answers EXDEV for every rename, as a move onto another file system does.
struct RenameAcrossDevices
{
    RenameAcrossDevices()
    {
        platform::setTrashRenameForTesting ([] (const char*, const char*) {
            errno = EXDEV;
            return -1;
        });
    }
    ~RenameAcrossDevices() { platform::setTrashRenameForTesting ({}); }
};
} // namespace

TEST (Trash, movesTheEntryAndWritesItsInfo)
{
    ScopedTempHome home;
    const auto file = home.root() / "my cab%.wav";
    writeText (file, "riff");

    ASSERT_TRUE (platform::moveToTrash (file));

    const auto trash = home.dataHome() / "Trash";
    EXPECT_FALSE (fs::exists (file));
    EXPECT_EQ (readText (trash / "files/my cab%.wav"), "riff");

    const auto info = readText (trash / "info/my cab%.wav.trashinfo");
    const auto expectedPath = "Path=" + (home.root() / "my%20cab%25.wav").string() + "\n";
    EXPECT_EQ (info.rfind ("[Trash Info]\n", 0), 0u) << info;
    EXPECT_NE (info.find (expectedPath), std::string::npos) << info;
    EXPECT_TRUE (std::regex_search (info, std::regex ("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$"))) << info;
}

TEST (Trash, givesCollidingNamesFreeOnes)
{
    ScopedTempHome home;
    const auto trash = home.dataHome() / "Trash";
    writeText (trash / "info/Cab.Set.wav.trashinfo", "[Trash Info]\n"); // an info without its file
    writeText (trash / "files/Cab 2.Set.wav", "left over");             // a file without its info

    for (const auto* folder : { "a", "b" })
    {
        writeText (home.root() / folder / "Cab.Set.wav", folder);
        ASSERT_TRUE (platform::moveToTrash (home.root() / folder / "Cab.Set.wav"));
    }

    EXPECT_EQ (readText (trash / "files/Cab 2.Set.wav"), "left over");
    EXPECT_EQ (readText (trash / "files/Cab 3.Set.wav"), "a");
    EXPECT_EQ (readText (trash / "files/Cab 4.Set.wav"), "b");
    EXPECT_NE (readText (trash / "info/Cab 4.Set.wav.trashinfo").find ("/b/Cab.Set.wav\n"), std::string::npos);
    EXPECT_FALSE (fs::exists (trash / "info/Cab 2.Set.wav.trashinfo"));

    // A hidden file's number follows the name after its leading dot.
    for (const auto* folder : { "a", "b" })
    {
        writeText (home.root() / folder / ".hidden.wav", folder);
        ASSERT_TRUE (platform::moveToTrash (home.root() / folder / ".hidden.wav"));
    }
    EXPECT_EQ (readText (trash / "files/.hidden.wav"), "a");
    EXPECT_EQ (readText (trash / "files/.hidden 2.wav"), "b");
}

TEST (Trash, copiesAFolderAcrossDevicesThenRemovesIt)
{
    ScopedTempHome home;
    RenameAcrossDevices acrossDevices;
    const auto folder = home.root() / "IRs";
    writeText (folder / "a.wav", "a");
    writeText (folder / "deep/b.wav", "b");
    writeText (home.root() / "outside.wav", "kept");
    fs::create_symlink (home.root() / "outside.wav", folder / "link.wav");

    ASSERT_TRUE (platform::moveToTrash (folder / "")); // a trailing separator names the folder

    const auto copied = home.dataHome() / "Trash/files/IRs";
    EXPECT_FALSE (fs::exists (folder));
    EXPECT_EQ (readText (copied / "a.wav"), "a");
    EXPECT_EQ (readText (copied / "deep/b.wav"), "b");
    EXPECT_TRUE (fs::is_symlink (copied / "link.wav"));
    EXPECT_EQ (readText (home.root() / "outside.wav"), "kept");
    EXPECT_TRUE (fs::exists (home.dataHome() / "Trash/info/IRs.trashinfo"));
}

TEST (Trash, movesALinkAsALinkAndLeavesItsTarget)
{
    for (const bool acrossDevices : { false, true })
    {
        ScopedTempHome home;
        std::optional<RenameAcrossDevices> seam;
        if (acrossDevices)
            seam.emplace();

        const auto target = home.root() / "target";
        writeText (target / "cab.wav", "x");
        fs::create_directory_symlink (target, home.root() / "link");

        ASSERT_TRUE (platform::moveToTrash (home.root() / "link")) << acrossDevices;
        const auto trashed = home.dataHome() / "Trash/files/link";
        EXPECT_TRUE (fs::is_symlink (trashed)) << acrossDevices;
        EXPECT_EQ (fs::read_symlink (trashed), target) << acrossDevices;
        EXPECT_FALSE (fs::exists (fs::symlink_status (home.root() / "link")));
        EXPECT_EQ (readText (target / "cab.wav"), "x") << acrossDevices;
    }
}

TEST (Trash, refusesMissingEntriesAndLeavesNoInfoOnFailure)
{
    ScopedTempHome home;
    EXPECT_FALSE (platform::moveToTrash (""));
    EXPECT_FALSE (platform::moveToTrash (home.root() / "missing.wav"));

    platform::setTrashRenameForTesting ([] (const char*, const char*) {
        errno = EACCES;
        return -1;
    });
    writeText (home.root() / "kept.wav", "x");
    EXPECT_FALSE (platform::moveToTrash (home.root() / "kept.wav"));
    platform::setTrashRenameForTesting ({});

    EXPECT_EQ (readText (home.root() / "kept.wav"), "x");
    EXPECT_FALSE (fs::exists (home.dataHome() / "Trash/info/kept.wav.trashinfo"));
}
