#include "capture/DeviceLibrary.h"
#include "capture/PackFiles.h"

#include "RigPackWriter.h"
#include "TempHome.h"

#include <gtest/gtest.h>

using kestruneamp::device::DeviceLibrary;
using namespace kestrune::testing;

namespace
{
class PackFilesTest : public ::testing::Test
{
protected:
    ScopedTempHome home;
    std::filesystem::path root = home.root() / "packs";

    static DeviceLibrary::Pack packAt (const std::filesystem::path& path, bool zipped = false, bool single = false)
    {
        DeviceLibrary::Pack pack;
        pack.file = juce::File (juce::String::fromUTF8 (path.c_str()));
        pack.zipped = zipped;
        pack.singleFile = single;
        return pack;
    }

    static std::string read (const DeviceLibrary::Pack& pack, const char* name)
    {
        const auto bytes = DeviceLibrary::readPackFile (pack, juce::String::fromUTF8 (name));
        return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
    }
};

const PackFiles packFiles { { "rig.json", "{rig}" }, { "a.nam", "capture a" }, { "sub/a.nam", "capture sub/a" }, { "Pic.PNG", "picture" } };
} // namespace

TEST_F (PackFilesTest, aNameFromARigReadsOnlyInsideItsPack)
{
    writeFile (root / "outside.nam", "outside");
    const auto folder = packAt (writeRigFolder (root, "Folder", "{rig}", packFiles));
    const auto zipped = packAt (writeRigZip (root, "Zipped.kestrunerig.zip", packFiles), true);

    const struct
    {
        const char* name;
        const char* inZip;
        const char* inFolder;
    } cases[] = {
        { "a.nam", "capture a", "capture a" },
        { "sub/a.nam", "capture sub/a", "capture sub/a" },
        { "./sub//a.nam", "", "capture sub/a" }, // an archive stores "sub/a.nam" only
        { "../outside.nam", "", "" },
        { "sub/../a.nam", "", "" },
        { "..", "", "" },
        { "/etc/hostname", "", "" },
        { "~/x", "", "" },
        { "~", "", "" },
        { "sub\\a.nam", "", "" },
        { "", "", "" },
        { "sub", "", "" },
        { "missing.nam", "", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (read (zipped, c.name), c.inZip) << "zipped: " << c.name;
        EXPECT_EQ (read (folder, c.name), c.inFolder) << "folder: " << c.name;
    }

    using kestruneamp::device::isSafePackFileName;
    EXPECT_FALSE (isSafePackFileName (std::string_view ("a.nam\0/../x", 11)));
    EXPECT_TRUE (isSafePackFileName ("sub/a..b.nam"));
    EXPECT_TRUE (isSafePackFileName ("a~.nam"));
}

TEST_F (PackFilesTest, linksInARigFolderMustStayInsideIt)
{
    writeFile (root / "secret.txt", "secret");
    const auto folder = writeRigFolder (root, "Folder", "{rig}", packFiles);
    std::filesystem::create_symlink (root / "secret.txt", folder / "leak.nam");
    std::filesystem::create_symlink ("a.nam", folder / "alias.nam");
    std::filesystem::create_directory_symlink (root, folder / "up");

    const auto pack = packAt (folder);
    EXPECT_EQ (read (pack, "leak.nam"), "");
    EXPECT_EQ (read (pack, "up/secret.txt"), "");
    EXPECT_EQ (read (pack, "alias.nam"), "capture a");
}

TEST_F (PackFilesTest, lookupsIgnoreCaseWhenNothingMatchesExactly)
{
    const auto folder = writeRigFolder (root, "Folder", "{rig}", { { "Sub/Cap.nam", "one" }, { "x.nam", "lower" }, { "X.nam", "upper" } });
    const auto pack = packAt (folder);
    EXPECT_EQ (read (pack, "sub/cap.NAM"), "one");
    EXPECT_EQ (read (pack, "RIG.json"), "{rig}");
    EXPECT_EQ (read (pack, "X.nam"), "upper");
    EXPECT_EQ (read (pack, "x.nam"), "lower");
    EXPECT_EQ (read (pack, "x.NAM"), ""); // two candidates: ambiguous

    const auto zipped = packAt (writeRigZip (root, "Z.kestrunerig.zip", PackFiles { { "Rig.JSON", "first" }, { "rig.json", "second" }, { "deep/rig.json", "deep" } }),
                                true);
    EXPECT_EQ (read (zipped, "rig.json"), "first"); // the first stored entry matching ignoring case
    EXPECT_EQ (read (zipped, "DEEP/RIG.JSON"), "deep");
}

TEST_F (PackFilesTest, singleCapturesReadWholeWhateverTheName)
{
    const auto file = writeFile (root / "solo.nam", "whole capture");
    const auto pack = packAt (file, false, true);
    for (const char* name : { "solo.nam", "rig.json", "", "../anything" })
        EXPECT_EQ (read (pack, name), "whole capture") << name;

    EXPECT_EQ (read (packAt (root / "gone.nam", false, true), "gone.nam"), "");
}

TEST_F (PackFilesTest, oversizedFilesAndEntriesAreRefusedBeforeTheyAreRead)
{
    const auto folder = root / "Big";
    writeFile (folder / "rig.json", std::string (DeviceLibrary::maxRigTextBytes, ' '));
    writeFile (folder / "limit.nam", std::string (DeviceLibrary::maxCaptureBytes, 'x'));
    const auto pack = packAt (folder);
    EXPECT_EQ (DeviceLibrary::readPackFile (pack, "rig.json").getSize(), DeviceLibrary::maxRigTextBytes);
    EXPECT_EQ (DeviceLibrary::readPackFile (pack, "limit.nam").getSize(), DeviceLibrary::maxCaptureBytes);

    writeFile (folder / "rig.json", std::string (DeviceLibrary::maxRigTextBytes + 1, ' '));
    writeFile (folder / "over.nam", std::string (DeviceLibrary::maxCaptureBytes + 1, 'x'));
    EXPECT_TRUE (DeviceLibrary::readPackFile (pack, "rig.json").isEmpty());
    EXPECT_TRUE (DeviceLibrary::readPackFile (pack, "over.nam").isEmpty());

    // A crafted archive declaring entries of gigabytes.
    const auto archive = writeRigZip (root, "Crafted.kestrunerig.zip", packFiles);
    declareEntrySize (archive, "rig.json", 0xffffffffu);
    declareEntrySize (archive, "a.nam", static_cast<std::uint32_t> (DeviceLibrary::maxCaptureBytes + 1));
    const auto crafted = packAt (archive, true);
    EXPECT_TRUE (DeviceLibrary::readPackFile (crafted, "rig.json").isEmpty());
    EXPECT_TRUE (DeviceLibrary::readPackFile (crafted, "a.nam").isEmpty());
    EXPECT_EQ (read (crafted, "Pic.png"), "picture");

    // An entry declaring more than it holds is damaged and reads as nothing.
    declareEntrySize (archive, "Pic.PNG", 100);
    EXPECT_EQ (read (crafted, "Pic.png"), "");
}
