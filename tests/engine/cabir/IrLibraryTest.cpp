#include "cabir/IrLibrary.h"

#include "IrFileBytes.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using kestruneamp::device::IrLibrary;
namespace fs = std::filesystem;

namespace
{
struct Folders
{
    kestrune::testing::ScopedTempHome home;

    fs::path factory() const { return home.machineData() / "Vashtrel" / "Factory"; }

    static void write (const fs::path& path, const std::string& text)
    {
        fs::create_directories (path.parent_path());
        std::ofstream (path, std::ios::binary) << text;
    }
};

juce::File fileOf (const fs::path& path)
{
    return juce::File (juce::String (path.string()));
}

// The names of a node's children, folders marked with a slash, each folder followed by its own.
juce::String outline (const IrLibrary::Node& node)
{
    juce::StringArray names;
    for (const auto& child : node.children)
        names.add (child.file.getFileName() + (child.isFolder ? "/[" + outline (child) + "]" : juce::String()));
    return names.joinIntoString (" ");
}
} // namespace

TEST (IrLibrary, aProductGetsTheFactoryFilesItsSetListNamesByteForByte)
{
    Folders folders;
    Folders::write (folders.factory() / "sets" / "Set Guitar.txt",
                    " IRs/Orange PPC212V/11-red-giant.wav \nirs/other/01-classic-810.wav\nIRs/Other/03-modern-410.wav\n");
    Folders::write (folders.factory() / "IRs" / "Orange PPC212V" / "11-red-giant.wav", "red giant");
    Folders::write (folders.factory() / "IRs" / "Other" / "01-classic-810.wav", "classic"); // listed in lower case only
    Folders::write (folders.factory() / "IRs" / "Other" / "03-modern-410.wav", "");         // listed, but empty

    const auto& list = IrLibrary::irData ("Set Guitar");
    ASSERT_EQ (list.size(), 31u);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].data != nullptr, i == 29) << i;
        EXPECT_STREQ (list[i].folder, i <= 20 ? "Other" : "Orange PPC212V") << i;
    }
    EXPECT_EQ (list[29].fileName, "11-red-giant.wav");
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (list[29].data), list[29].size), "red giant");

    // The list is kept for the life of the process, also when the files change.
    Folders::write (folders.factory() / "IRs" / "Orange PPC212V" / "11-red-giant.wav", "changed");
    EXPECT_EQ (&IrLibrary::irData ("Set Guitar"), &list);

    // Another kind's row without bytes falls back to row 29; a row past the table clamps; the
    // bass chain has no factory responses.
    EXPECT_EQ (&IrLibrary::factoryIr ("Set Guitar", 2, 3), &list[29]);
    EXPECT_EQ (&IrLibrary::factoryIr ("Set Guitar", 2, 35), &list[29]);
    EXPECT_EQ (IrLibrary::factoryIr ("Set Guitar", 1, 29).data, nullptr);
    EXPECT_EQ (IrLibrary::factoryIr ("Nothing Installed", 2, 29).data, nullptr);
}

TEST (IrLibrary, aScanSortsFoldersFirstThenFilesInNaturalOrderWithoutHiddenOrForeignFiles)
{
    Folders folders;
    const auto root = folders.home.root() / "scan";
    for (const auto* name : { "b.wav", "a10.WAV", "a2.aif", ".x.wav", "x.mp3", "Z/in.aiff", "Z/deeper/d.wav", "empty/.keep" })
        Folders::write (root / name, "x");
    fs::create_directories (root / ".hidden");
    Folders::write (root / ".hidden" / "h.wav", "x");

    const auto tree = IrLibrary::scan (fileOf (root));
    EXPECT_TRUE (tree.isFolder);
    EXPECT_EQ (outline (tree), "empty/[] Z/[deeper/[d.wav] in.aiff] a2.aif a10.WAV b.wav");

    juce::StringArray files;
    for (const auto& file : IrLibrary::listFiles (fileOf (root)))
        files.add (file.getRelativePathFrom (fileOf (root)));
    EXPECT_EQ (files, juce::StringArray ({ "Z/deeper/d.wav", "Z/in.aiff", "a2.aif", "a10.WAV", "b.wav" }));

    EXPECT_TRUE (IrLibrary::scan (fileOf (root / "missing")).children.empty());
    EXPECT_TRUE (IrLibrary::scan (fileOf (root / "b.wav")).children.empty());
}

TEST (IrLibrary, aScanFollowsLinksToFoldersButNeverRoundACycle)
{
    Folders folders;
    const auto root = folders.home.root() / "linked";
    const auto elsewhere = folders.home.root() / "elsewhere";
    Folders::write (root / "A" / "a.wav", "x");
    Folders::write (elsewhere / "e.wav", "x");
    fs::create_directory_symlink (elsewhere, root / "A" / "other"); // followed
    fs::create_directory_symlink (root, root / "A" / "loop");       // leads back onto the path
    fs::create_directory_symlink (root / "A", root / "A" / "self"); // so does this one
    fs::create_symlink (root / "A" / "a.wav", root / "link.wav");   // a link to a file is a file

    EXPECT_EQ (outline (IrLibrary::scan (fileOf (root))), "A/[other/[e.wav] a.wav] link.wav");
}

TEST (IrLibrary, aScanStopsAtItsDepthCap)
{
    Folders folders;
    auto path = folders.home.root() / "deep";
    for (int level = 0; level <= IrLibrary::deepestScan + 2; ++level)
        path /= "d";
    Folders::write (path / "bottom.wav", "x");

    const auto files = IrLibrary::listFiles (fileOf (folders.home.root() / "deep"));
    EXPECT_TRUE (files.isEmpty());
}

TEST (IrLibrary, theUserFolderIsMadeInTheMakersFolder)
{
    Folders folders;
    const auto bass = IrLibrary::userFolder ("Bass IRs");
    EXPECT_TRUE (bass.isDirectory());
    EXPECT_EQ (bass.getFullPathName().toStdString(), (folders.home.dataHome() / "Vashtrel" / "Bass IRs").string());
    EXPECT_EQ (IrLibrary::makerDataFolder(), bass.getParentDirectory());
}
