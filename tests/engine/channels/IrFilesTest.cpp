#include "channels/IrFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kestruneamp;

namespace
{
// A folder of its own under the temporary home, removed afterwards.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File write (const juce::String& path, juce::int64 size = 4) const
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        std::ofstream (file.getFullPathName().toStdString(), std::ios::binary) << "RIFF";
        std::filesystem::resize_file (file.getFullPathName().toStdString(), static_cast<std::uintmax_t> (size));
        return file;
    }

    juce::StringArray names (const juce::StringArray& paths) const
    {
        juce::StringArray result;
        for (const auto& path : paths)
            result.add (juce::File (path).getRelativePathFrom (folder));
        return result;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("irs", "");
};
} // namespace

TEST (IrFiles, numberingIsStrippedAndNamesAreShownWithSpaces)
{
    const struct
    {
        const char* file;
        const char* stripped;
        const char* shown;
    } cases[] {
        { "12.wav", "12", "12" },
        { "03 - Big Box.aif", "Big Box", "Big Box" },
        { "Box12.wav", "Box12", "Box12" },
        { "07-red_giant.wav", "red_giant", "red giant" },
        { "1_._-x.wav", "x", "x" },
        { "-4x10_classic-.wav", "-4x10_classic-", "4x10 classic" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (channels::stripNumbering (juce::File ("/irs").getChildFile (c.file)), c.stripped) << c.file;
        EXPECT_EQ (channels::displayName (juce::File ("/irs").getChildFile (c.file)), c.shown) << c.file;
    }
}

TEST (IrFiles, onlyUsableFilesAreListedInNaturalOrder)
{
    ScratchFolder scratch;
    juce::Array<juce::File> paths;
    for (const auto* name : { "b10.wav", "b9.WAV", "A1.aiff", "sub/a5.aif" })
        paths.add (scratch.write (name));
    paths.add (scratch.write ("big.wav", 9 * 1024 * 1024)); // sparse: 9 MiB on paper
    paths.add (scratch.write ("limit.wav", channels::largestIrFile));
    paths.add (scratch.write (".hidden.wav"));
    paths.add (scratch.write ("notes.txt"));
    paths.add (scratch.folder.getChildFile ("sub"));
    paths.add (scratch.folder.getChildFile ("gone.wav"));
    paths.add (juce::File());

    EXPECT_EQ (scratch.names (channels::listIrFiles (paths)), (juce::StringArray { "A1.aiff", "sub/a5.aif", "b9.WAV", "b10.wav", "limit.wav" }));

    // With a root the relative paths decide, and the file name orders equal ones.
    EXPECT_EQ (scratch.names (channels::listIrFiles (paths, scratch.folder)),
               (juce::StringArray { "A1.aiff", "b9.WAV", "b10.wav", "limit.wav", "sub/a5.aif" }));
}
