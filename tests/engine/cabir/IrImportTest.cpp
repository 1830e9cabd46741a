#include "cabir/IrImport.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using kestruneamp::importIrs;

namespace
{
juce::File asFile (const fs::path& path) { return juce::File (juce::String::fromUTF8 (path.string().c_str())); }

void writeBytes (const fs::path& path, const std::string& text)
{
    fs::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary) << text;
}

// Every entry below the folder as a relative path, folders marked with a trailing slash.
std::set<std::string> treeOf (const fs::path& folder)
{
    std::set<std::string> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
        entries.insert (it->path().lexically_relative (folder).string() + (it->is_directory() ? "/" : ""));
    return entries;
}

struct ImportScene
{
    kestrune::testing::ScopedTempHome home;
    fs::path source() const { return home.root() / "source"; }
    fs::path irs() const { return home.root() / "Bass IRs"; }
};

struct ZipEntryText
{
    std::string name;
    std::string bytes;
};

// An archive of the entries in order, deflated.
juce::MemoryBlock zipOf (const std::vector<ZipEntryText>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& e : entries)
        builder.addEntry (new juce::MemoryInputStream (e.bytes.data(), e.bytes.size(), true), 9, juce::String::fromUTF8 (e.name.c_str()),
                          juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

void writeZip (const fs::path& path, const juce::MemoryBlock& bytes)
{
    fs::create_directories (path.parent_path());
    asFile (path).replaceWithData (bytes.getData(), bytes.getSize());
}

// Sets the uncompressed size the central directory claims for the entry of that name.
void claimSize (juce::MemoryBlock& zip, const std::string& name, std::uint32_t claimed)
{
    auto* b = static_cast<std::uint8_t*> (zip.getData());
    for (size_t i = 0; i + 46 + name.size() <= zip.getSize(); ++i)
    {
        if (b[i] == 0x50 && b[i + 1] == 0x4b && b[i + 2] == 1 && b[i + 3] == 2 && std::memcmp (b + i + 46, name.data(), name.size()) == 0)
            for (int k = 0; k < 4; ++k)
                b[i + 24 + static_cast<size_t> (k)] = static_cast<std::uint8_t> (claimed >> (8 * k));
    }
}
} // namespace

TEST (IrImport, acceptsResponsesFoldersAndArchivesThatExist)
{
    ImportScene scene;
    for (const auto* name : { "a.wav", "b.AIFF", "c.Aif", ".hidden.wav", "d.txt", "e.ZIP", "f.wav.bak" })
        writeBytes (scene.source() / name, "x");
    fs::create_directories (scene.source() / "folder");

    const std::pair<const char*, bool> cases[] = {
        { "a.wav", true },
        { "b.AIFF", true },
        { "c.Aif", true },
        { ".hidden.wav", false },
        { "d.txt", false },
        { "e.ZIP", true },
        { "folder", true },
        { "missing.wav", false },
        { "f.wav.bak", false },
    };
    for (const auto& [name, importable] : cases)
        EXPECT_EQ (kestruneamp::isIrImportable (asFile (scene.source() / name)), importable) << name;
    EXPECT_FALSE (kestruneamp::isIrImportable (juce::File()));
}

TEST (IrImport, uniqueNamesInsertANumberBeforeTheFirstDot)
{
    ImportScene scene;
    const std::pair<const char*, const char*> cases[] = {
        { "Cab.wav", "Cab 2.wav" },
        { "Cab.Set.wav", "Cab 2.Set.wav" },
        { "Cab", "Cab 2" },
        { ".x", " 2.x" },
        { "~cab.wav", "~cab 2.wav" },
    };
    for (const auto& [name, second] : cases)
    {
        const auto folder = scene.irs() / name;
        fs::create_directories (folder);
        writeBytes (folder / name, "x");
        EXPECT_EQ (kestruneamp::uniqueChildFile (asFile (folder), name), asFile (folder / second)) << name;
    }
}

TEST (IrImport, aDroppedFileTakesTheNextFreeName)
{
    ImportScene scene;
    writeBytes (scene.source() / "Cab.wav", "riff");
    writeBytes (scene.source() / "Cab.Set", "x");
    writeBytes (scene.source() / ".x.wav", "x");
    writeBytes (scene.source() / "LOUD.WAV", "x");

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (importIrs (asFile (scene.source() / "Cab.wav"), asFile (scene.irs())), 1);
    EXPECT_EQ (importIrs (asFile (scene.source() / ".x.wav"), asFile (scene.irs())), 0);
    EXPECT_EQ (importIrs (asFile (scene.source() / "Cab.Set"), asFile (scene.irs())), 0); // not a response
    EXPECT_EQ (importIrs (asFile (scene.source() / "LOUD.WAV"), asFile (scene.irs())), 1);
    EXPECT_EQ (importIrs (asFile (scene.source() / "gone.wav"), asFile (scene.irs())), 0);

    EXPECT_EQ (treeOf (scene.irs()), (std::set<std::string> { "Cab.wav", "Cab 2.wav", "Cab 3.wav", "LOUD.WAV" }));
}

TEST (IrImport, aFolderBringsItsVisibleResponsesOnly)
{
    ImportScene scene;
    const auto kit = scene.source() / "Kit";
    writeBytes (kit / "a.wav", "a");
    writeBytes (kit / "B.AIF", "b");
    writeBytes (kit / "notes.txt", "n");
    writeBytes (kit / ".hidden.wav", "h");
    writeBytes (kit / ".sub/c.wav", "c");
    writeBytes (kit / "deep/er/d.aiff", "d");
    fs::create_directories (kit / "empty/inner");
    fs::create_directory_symlink (kit, kit / "loop");       // a link back up: not followed
    fs::create_symlink (kit / "a.wav", kit / "linked.wav"); // a link to a file: copied as the file
    fs::create_directories (scene.irs() / "Kit");

    EXPECT_EQ (importIrs (asFile (kit), asFile (scene.irs())), 4);
    EXPECT_EQ (treeOf (scene.irs()), (std::set<std::string> { "Kit/", "Kit 2/", "Kit 2/a.wav", "Kit 2/B.AIF", "Kit 2/linked.wav",
                                                              "Kit 2/deep/", "Kit 2/deep/er/", "Kit 2/deep/er/d.aiff" }));
    EXPECT_FALSE (fs::is_symlink (scene.irs() / "Kit 2/linked.wav"));

    // A folder without responses creates nothing.
    writeBytes (scene.source() / "Docs/readme.txt", "r");
    EXPECT_EQ (importIrs (asFile (scene.source() / "Docs"), asFile (scene.irs())), 0);
    EXPECT_FALSE (fs::exists (scene.irs() / "Docs"));
}

TEST (IrImport, aFolderHoldingItsTargetAndDeepFoldersStop)
{
    ImportScene scene;
    // The target lies inside the source: the copy never copies itself again.
    writeBytes (scene.irs() / "a.wav", "a");
    EXPECT_EQ (kestruneamp::copyIrFolder (asFile (scene.irs()), asFile (scene.irs() / "Copy")), 1);
    EXPECT_EQ (treeOf (scene.irs()), (std::set<std::string> { "a.wav", "Copy/", "Copy/a.wav" }));

    // 40 levels deep: the copy stops 32 levels below the source.
    auto deep = scene.source() / "Deep";
    for (int i = 0; i < 40; ++i)
    {
        writeBytes (deep / "r.wav", "r");
        deep /= "d";
    }
    EXPECT_EQ (kestruneamp::copyIrFolder (asFile (scene.source() / "Deep"), asFile (scene.home.root() / "deep-copy")), 33);
}

TEST (IrImport, archivesNameTheirFolderByTheirCommonRootOrTheirOwnName)
{
    struct Case
    {
        const char* archive;
        std::vector<ZipEntryText> entries;
        int imported;
        std::set<std::string> tree;
    };
    const Case cases[] = {
        { "Pack.zip", { { "Top/a.wav", "a" }, { "Top/sub/B.WAV", "b" }, { "Top/notes.txt", "n" }, { "Top/", "" } }, 2, { "Top/", "Top/a.wav", "Top/sub/", "Top/sub/B.WAV" } },
        { "Pack.zip", { { "a.wav", "a" }, { "Top/b.wav", "b" } }, 2, { "Pack/", "Pack/a.wav", "Pack/Top/", "Pack/Top/b.wav" } },
        { "Pack.zip", { { "One/a.wav", "a" }, { "Two/b.aif", "b" } }, 2, { "Pack/", "Pack/One/", "Pack/One/a.wav", "Pack/Two/", "Pack/Two/b.aif" } },
        { "Pack.zip", { { "Top/a.wav", "a" }, { "__MACOSX/Top/._a.wav", "fork" }, { "Top/.h/x.wav", "h" } }, 1, { "Top/", "Top/a.wav" } },
        { "Pack.zip", { { "readme.txt", "r" }, { ".h.wav", "h" } }, 0, {} },
        { "Pack.zip", { { " Top /a.wav", "a" }, { "Top\\b.wav", "b" } }, 2, { "Top/", "Top/a.wav", "Top/b.wav" } },
    };

    for (const auto& c : cases)
    {
        ImportScene scene;
        writeZip (scene.source() / c.archive, zipOf (c.entries));
        EXPECT_EQ (importIrs (asFile (scene.source() / c.archive), asFile (scene.irs())), c.imported) << c.entries.front().name;
        EXPECT_EQ (treeOf (scene.irs()), c.tree) << c.entries.front().name;
    }
}

TEST (IrImport, nothingOfAHostileArchiveLandsOutsideItsFolder)
{
    ImportScene scene;
    const auto nine = std::string (9 << 20, '\0');
    auto zip = zipOf ({ { "../x.wav", "up" },
                        { "/abs.wav", "abs" },
                        { "a\\..\\..\\x.wav", "climb" },
                        { "~/home.wav", "home" },
                        { "__MACOSX/._x.wav", "fork" },
                        { ".h/x.wav", "hidden" },
                        { "dir/", "" },
                        { "x.txt", "text" },
                        { "big.wav", nine },
                        { "dup.wav", "first" },
                        { "dup.wav", "second" } });
    claimSize (zip, "big.wav", 1000); // the header lies about the 9 MiB it holds

    for (const auto* archive : { "a.zip", "...zip", "....zip", ".zip" })
        writeZip (scene.source() / archive, zip);

    const std::pair<const char*, const char*> cases[] = { { "a.zip", "a" }, { "...zip", "Imported" }, { "....zip", "Imported 2" }, { ".zip", "Imported 3" } };
    int reports = 0;
    for (const auto& [archive, folder] : cases)
    {
        const int written = importIrs (asFile (scene.source() / archive), asFile (scene.irs()), [&reports] (int done, int total) {
            ++reports;
            EXPECT_LE (done, total);
        });
        EXPECT_EQ (written, 3) << archive; // ~/home.wav, dup.wav twice
        EXPECT_EQ (treeOf (scene.irs() / folder), (std::set<std::string> { "~/", "~/home.wav", "dup.wav", "dup 2.wav" })) << archive;
    }
    EXPECT_EQ (reports, 12);

    std::set<std::string> topLevel;
    for (const auto& entry : fs::directory_iterator (scene.home.root()))
        topLevel.insert (entry.path().filename().string());
    EXPECT_EQ (topLevel, (std::set<std::string> { "Bass IRs", "home", "machine", "runtime", "source", "tmp" }));
    EXPECT_FALSE (fs::exists (scene.home.home() / "home.wav"));
    EXPECT_FALSE (fs::exists (scene.home.root() / "x.wav"));
    EXPECT_FALSE (fs::exists ("/abs.wav"));
}

TEST (IrImport, listsHoldFilesByTheirExactPath)
{
    const juce::Array<juce::File> files { juce::File ("/irs/Cab.wav"), juce::File ("/irs/sub/b.wav") };
    EXPECT_TRUE (kestruneamp::listHoldsFile (files, juce::File ("/irs/Cab.wav")));
    EXPECT_FALSE (kestruneamp::listHoldsFile (files, juce::File ("/irs/cab.wav")));
    EXPECT_FALSE (kestruneamp::listHoldsFile (files, juce::File ("/irs/b.wav")));
}
