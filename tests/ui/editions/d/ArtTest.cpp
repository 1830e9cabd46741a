#include "editions/d/Art.h"

#include "ScopedVariable.h"
#include "WebpFixtures.h"

#include <gtest/gtest.h>

using namespace kestruneamp::cindral;
using kestrune::testing::ScopedVariable;

namespace
{
// An art folder named by CINDRAL_ART_DIR for the case's life; the art record loads once per
// process, so each case that reads it runs in its own (as CTest runs every case).
struct ArtFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("cindral-art", "");
    ScopedVariable variable { "CINDRAL_ART_DIR", folder.getFullPathName().toStdString() };

    ArtFolder() { EXPECT_TRUE (folder.createDirectory()); }
    ~ArtFolder() { folder.deleteRecursively(); }

    // A w × 1 grey picture as lossless WebP.
    void writeWebp (const char* name, int width) const
    {
        const std::vector<std::uint8_t> rgba (static_cast<size_t> (width) * 4, 128);
        const auto bytes = kestrune::testing::losslessWebp (rgba, width, 1);
        EXPECT_TRUE (folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()));
    }

    void writeJpeg (const char* name, int width) const
    {
        juce::Image picture (juce::Image::RGB, width, 2, true);
        juce::MemoryOutputStream out;
        EXPECT_TRUE (juce::JPEGImageFormat().writeImageToStream (picture, out));
        EXPECT_TRUE (folder.getChildFile (name).replaceWithData (out.getData(), out.getDataSize()));
    }
};
} // namespace

TEST (CindralArt, thePicturesLoadOnceAndAMissingOrDamagedFileLeavesItsPictureNull)
{
    const ArtFolder art;
    art.writeWebp ("dashboard.webp", 3);
    art.writeWebp ("knob-drive.webp", 4);
    EXPECT_TRUE (art.folder.getChildFile ("fader-cap.webp").replaceWithText ("not a picture"));

    const auto& loaded = artwork();
    EXPECT_EQ (loaded.dashboard.getWidth(), 3);
    EXPECT_EQ (loaded.knobDrive.getWidth(), 4);
    EXPECT_TRUE (loaded.knobTone.isNull());
    EXPECT_TRUE (loaded.faderCap.isNull());
    EXPECT_TRUE (loaded.none.isNull());

    // Kept for the process: a later change of the folder is not read.
    art.writeWebp ("dashboard.webp", 5);
    art.writeWebp ("knob-tone.webp", 6);
    EXPECT_EQ (&artwork(), &loaded);
    EXPECT_EQ (artwork().dashboard.getWidth(), 3);
    EXPECT_TRUE (artwork().knobTone.isNull());
}

TEST (CindralArt, theStillIsReadAfreshOnEveryCallAndIsNullWithoutItsFile)
{
    const ArtFolder art;
    EXPECT_TRUE (stillImage().isNull());
    art.writeJpeg ("still.jpg", 6);
    EXPECT_EQ (stillImage().getWidth(), 6);
    art.writeJpeg ("still.jpg", 7);
    EXPECT_EQ (stillImage().getWidth(), 7);
}
