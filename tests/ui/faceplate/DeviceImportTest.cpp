#include "faceplate/DeviceImport.h"

#include "RigPackWriter.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kestruneamp;
using namespace kestrune::testing;
namespace fs = std::filesystem;

namespace
{
// The product's user Devices folder, the shared factory folder with a set list, a place the
// dropped files come from, and the user's trash.
class DeviceImportTest : public ::testing::Test
{
protected:
    ScopedTempHome home;
    const juce::String product { "Test Bass" };

    fs::path factory() const { return home.machineData() / "Vashtrel" / "Factory"; }
    fs::path devices() const { return home.dataHome() / "Vashtrel" / "Test Bass" / "Devices"; }
    fs::path outside() const { return home.root() / "downloads"; }
    fs::path trash() const { return home.dataHome() / "Trash" / "files"; }

    void writeSetList (const std::string& text) const { writeFile (factory() / "sets" / "Test Bass.txt", text); }

    DeviceImport drop (std::initializer_list<fs::path> paths) const
    {
        juce::Array<juce::File> files;
        for (const auto& p : paths)
            files.add (juce::File (p.string()));
        return importDevices (files, product);
    }

    static std::vector<std::string> namesIn (const fs::path& folder)
    {
        std::vector<std::string> names;
        if (fs::exists (folder))
            for (const auto& entry : fs::directory_iterator (folder))
                names.push_back (entry.path().filename().string());
        std::sort (names.begin(), names.end());
        return names;
    }
};
} // namespace

TEST_F (DeviceImportTest, recognisesCapturesRigPacksAndRigFoldersAndReadsTheirRigIds)
{
    const auto rigFolder = writeRigFolder (outside(), "Folder Rig", rigTemplate ({ .rigId = " f1 " }));
    const auto rigZip = writeRigZip (outside(), "Zip.KestruneRig.ZIP", rigTemplate ({ .rigId = "z1" }));
    const auto capture = writeCapture (outside(), "amp.NAM", {});
    const auto vorm = writeFile (outside() / "amp.vorm", vormBytes ("{}"));
    const auto plainZip = writeRigZip (outside(), "plain.zip", rigTemplate ({ .rigId = "p1" }));
    fs::create_directories (outside() / "Empty");
    const auto text = writeFile (outside() / "notes.txt", "x");

    struct Case
    {
        fs::path path;
        bool importable;
        const char* rigId;
    };
    for (const auto& c : { Case { rigFolder, true, "f1" }, Case { rigZip, true, "z1" }, Case { capture, true, "" },
                           Case { vorm, true, "" }, Case { plainZip, false, "" }, Case { outside() / "Empty", false, "" },
                           Case { text, false, "" }, Case { outside() / "missing.nam", false, "" } })
    {
        const juce::File file (c.path.string());
        EXPECT_EQ (isDeviceImportable (file), c.importable) << c.path;
        EXPECT_EQ (rigIdOf (file), juce::String (c.rigId)) << c.path;
    }
}

TEST_F (DeviceImportTest, aRigPackTheFactoryShipsForTheProductIsRefusedByItsFactoryName)
{
    writeRigZip (factory(), "Shipped.v3.kestrunerig.zip", rigTemplate ({ .rigId = "s1" }));
    writeRigFolder (factory(), "Also Shipped", rigTemplate ({ .rigId = "s2" }));
    writeRigFolder (factory(), "Not Listed", rigTemplate ({ .rigId = "s3" }));
    writeSetList ("Shipped.v3.kestrunerig.zip\nAlso Shipped\n");

    const auto one = drop ({ writeRigZip (outside(), "Mine.kestrunerig.zip", rigTemplate ({ .rigId = "s1" })) });
    EXPECT_FALSE (one.changed);
    EXPECT_EQ (one.refused, juce::StringArray ({ "Shipped" }));
    EXPECT_EQ (refusalText (one.refused), "Shipped already ships with KestruneAmp - not added");
    EXPECT_TRUE (namesIn (devices()).empty());

    // Two refused packs name both; a pack whose factory twin the set list leaves out is imported.
    const auto two = drop ({ outside() / "Mine.kestrunerig.zip", writeRigFolder (outside(), "Other", rigTemplate ({ .rigId = "s2" })),
                             writeRigFolder (outside(), "Third", rigTemplate ({ .rigId = "s3" })) });
    EXPECT_TRUE (two.changed);
    EXPECT_EQ (refusalText (two.refused), "Shipped, Also Shipped already ship with KestruneAmp - not added");
    EXPECT_EQ (namesIn (devices()), std::vector<std::string> { "Third" });
    EXPECT_EQ (refusalText ({}), "");
}

TEST_F (DeviceImportTest, aNewVersionOfARigReplacesTheOlderCopyUnderTheDroppedName)
{
    writeRigZip (devices(), "Bass.kestrunerig.zip", rigTemplate ({ .rigId = "b", .name = "Old" }));
    const auto newer = writeRigZip (outside(), "Bass.kestrunerig.zip", rigTemplate ({ .rigId = "b", .name = "New" }));

    const auto result = drop ({ newer });
    EXPECT_TRUE (result.changed);
    EXPECT_TRUE (result.refused.isEmpty());
    EXPECT_EQ (namesIn (devices()), std::vector<std::string> { "Bass.kestrunerig.zip" });
    EXPECT_TRUE (juce::File ((devices() / "Bass.kestrunerig.zip").string()).hasIdenticalContentTo (juce::File (newer.string())));
    EXPECT_EQ (namesIn (trash()), std::vector<std::string> { "Bass.kestrunerig.zip" });
}

TEST_F (DeviceImportTest, aPackAlreadyInTheFolderChangesNothingOnDiskButCountsAsImported)
{
    const auto there = writeRigFolder (devices(), "Here", rigTemplate ({ .rigId = "h" }));
    const auto result = drop ({ there });
    EXPECT_TRUE (result.changed);
    EXPECT_EQ (namesIn (devices()), std::vector<std::string> { "Here" });
    EXPECT_TRUE (namesIn (trash()).empty());
}

TEST_F (DeviceImportTest, collidingNamesTakeANumberAndWhatIsNotADeviceIsIgnoredSilently)
{
    writeCapture (devices(), "amp.v1.nam", {});
    const auto result = drop ({ writeCapture (outside(), "amp.v1.nam", {}), writeRigZip (outside(), "plain.zip", rigTemplate ({})),
                                writeFile (outside() / "NoRig" / "a.nam", "x").parent_path(), writeFile (outside() / "x.txt", "x") });
    EXPECT_TRUE (result.changed);
    EXPECT_TRUE (result.refused.isEmpty());
    EXPECT_EQ (namesIn (devices()), (std::vector<std::string> { "amp 2.v1.nam", "amp.v1.nam" }));

    const auto nothing = drop ({ outside() / "plain.zip", outside() / "x.txt" });
    EXPECT_FALSE (nothing.changed);
}

TEST_F (DeviceImportTest, aRigFolderIsCopiedWithoutFollowingLinksToFolders)
{
    const auto rig = writeRigFolder (outside(), "Linked", rigTemplate ({}));
    writeFile (rig / "sub" / "b.nam", "b");
    fs::create_directories (outside() / "Elsewhere");
    writeFile (outside() / "Elsewhere" / "secret.txt", "s");
    fs::create_directory_symlink (outside() / "Elsewhere", rig / "away");
    fs::create_directory_symlink (rig, rig / "sub" / "loop");

    EXPECT_TRUE (drop ({ rig }).changed);
    const auto copy = devices() / "Linked";
    EXPECT_TRUE (fs::exists (copy / "rig.json"));
    EXPECT_TRUE (fs::exists (copy / "sub" / "b.nam"));
    EXPECT_FALSE (fs::exists (fs::symlink_status (copy / "away")));
    EXPECT_FALSE (fs::exists (fs::symlink_status (copy / "sub" / "loop")));
}

TEST_F (DeviceImportTest, liesInsideJudgesALinkByWhereItSitsAndComparesExactly)
{
    const auto root = devices();
    fs::create_directories (root / "deep");
    fs::create_directories (outside());
    fs::create_directory_symlink (outside(), root / "out-link");
    fs::create_directory_symlink (root, outside() / "in-link");
    fs::create_directories (root.parent_path() / "DevicesX");
    const juce::File folder (root.string());
    struct Case
    {
        fs::path entry;
        bool inside;
    };
    for (const auto& c : { Case { root / "deep", true }, Case { root / "out-link", true }, Case { root, false },
                           Case { root.parent_path() / "DevicesX", false }, Case { outside() / "in-link" / "deep", true },
                           Case { outside() / "in-link", false }, Case { root / "deep" / ".." / ".." / "DevicesX", false } })
        EXPECT_EQ (liesInside (juce::File (c.entry.string()), folder), c.inside) << c.entry;
}
