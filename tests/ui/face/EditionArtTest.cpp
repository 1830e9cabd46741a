#include "face/EditionArt.h"

#include "NamedPipe.h"
#include "ScopedVariable.h"
#include "TempHome.h"
#include "WebpFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

using namespace kestruneamp;
using kestrune::testing::losslessWebp;
using kestrune::testing::ScopedNamedPipe;
using kestrune::testing::ScopedTempHome;
using kestrune::testing::ScopedVariable;

namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr const char* edition = "CindralBass";
constexpr const char* variable = "CINDRAL_ART_DIR";

juce::File folderOf (const std::filesystem::path& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str()));
}

// A temporary home whose machine data holds the factory folder, and the edition's faces folder.
struct ArtHome
{
    ScopedTempHome home;
    juce::File factory = folderOf (home.machineData()).getChildFile ("Vashtrel/Factory");
    juce::File faces = factory.getChildFile ("Faces").getChildFile (edition);
    juce::File elsewhere = folderOf (home.root()).getChildFile ("art");

    static void write (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }
};

Bytes encoded (juce::ImageFileFormat&& format, const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (picture, out);
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return { data, data + out.getDataSize() };
}

std::uint8_t rawByte (const juce::Image& image, int x, int y, int channel)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return pixels.getPixelPointer (x, y)[channel];
}
} // namespace

TEST (EditionArtLookup, theVariablesFolderServesAFileOnlyWhenItHoldsIt)
{
    ArtHome art;
    ArtHome::write (art.faces.getChildFile ("midi.txt"), "faces");
    const auto fromFaces = art.faces.getChildFile ("midi.txt");

    struct Case
    {
        const char* what;
        std::optional<std::string> value;
        std::function<void()> prepare;
        bool fromVariable;
    };
    const auto path = art.elsewhere.getFullPathName().toStdString();
    const Case cases[] {
        { "unset", std::nullopt, [] {}, false },
        { "empty", std::string(), [] {}, false },
        { "a missing folder", path, [] {}, false },
        { "a folder without the file", path, [&] { ASSERT_TRUE (art.elsewhere.createDirectory()); }, false },
        { "a folder in the file's place", path, [&] { ASSERT_TRUE (art.elsewhere.getChildFile ("midi.txt").createDirectory()); }, false },
        { "the file present", path, [&] {
             ASSERT_TRUE (art.elsewhere.getChildFile ("midi.txt").deleteRecursively());
             ArtHome::write (art.elsewhere.getChildFile ("midi.txt"), "variable");
         },
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.prepare();
        const ScopedVariable set (variable, c.value);
        const auto expected = c.fromVariable ? art.elsewhere.getChildFile ("midi.txt") : fromFaces;
        EXPECT_EQ (face::artFile (edition, "midi.txt", variable), expected);
        EXPECT_TRUE (face::hasArt (edition, "midi.txt", variable));
        EXPECT_EQ (face::artText (edition, "midi.txt", variable), c.fromVariable ? "variable" : "faces");
    }

    // The variable is not read without a name, and its value is UTF-8.
    EXPECT_EQ (face::artFile (edition, "midi.txt", nullptr), fromFaces);
    const auto unicode = art.elsewhere.getChildFile (juce::String::fromUTF8 ("K\xc3\xa4rt"));
    ArtHome::write (unicode.getChildFile ("midi.txt"), "unicode");
    const ScopedVariable set (variable, unicode.getFullPathName().toStdString());
    EXPECT_EQ (face::artText (edition, "midi.txt", variable), "unicode");
}

TEST (EditionArtLookup, theVariableWinsFileByFileAndFoldersCountAsMissing)
{
    ArtHome art;
    ArtHome::write (art.faces.getChildFile ("midi.txt"), "faces midi");
    ArtHome::write (art.faces.getChildFile ("mark.svg"), "faces mark");
    ArtHome::write (art.elsewhere.getChildFile ("mark.svg"), "variable mark");
    ASSERT_TRUE (art.faces.getChildFile ("still.jpg").createDirectory());
    const ScopedVariable set (variable, art.elsewhere.getFullPathName().toStdString());

    EXPECT_EQ (face::artText (edition, "mark.svg", variable), "variable mark");
    EXPECT_EQ (face::artText (edition, "midi.txt", variable), "faces midi");
    EXPECT_EQ (face::artFile (edition, "still.jpg", variable), art.faces.getChildFile ("still.jpg"));
    EXPECT_FALSE (face::hasArt (edition, "still.jpg", variable));
    EXPECT_EQ (face::artText (edition, "still.jpg", variable), "");
    EXPECT_FALSE (face::loadArt (edition, "still.jpg", variable).isValid());
}

TEST (EditionArtLookup, aPipeOrADeviceOfAnArtFilesNameCountsAsMissingAndIsNeverOpened)
{
    ArtHome art;
    ArtHome::write (art.faces.getChildFile ("midi.txt"), "faces midi");
    ASSERT_TRUE (art.elsewhere.createDirectory());
    const ScopedNamedPipe overriding (art.elsewhere.getChildFile ("midi.txt").getFullPathName().toStdString());
    const ScopedNamedPipe inFaces (art.faces.getChildFile ("mark.svg").getFullPathName().toStdString());
    ASSERT_TRUE (overriding.made() && inFaces.made());
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (art.faces.getChildFile ("dashboard.webp"), true));
    const ScopedVariable set (variable, art.elsewhere.getFullPathName().toStdString());

    // The variable's pipe gives way to the faces folder's file; the faces folder's pipe and device
    // are missing art.
    EXPECT_EQ (face::artFile (edition, "midi.txt", variable), art.faces.getChildFile ("midi.txt"));
    EXPECT_FALSE (face::hasArt (edition, "mark.svg", variable));
    EXPECT_FALSE (face::hasArt (edition, "dashboard.webp", variable));
    EXPECT_TRUE (overriding.returnsWithoutBlocking ([] { EXPECT_EQ (face::artText (edition, "midi.txt", variable), "faces midi"); }));
    EXPECT_TRUE (inFaces.returnsWithoutBlocking ([] {
        EXPECT_EQ (face::artText (edition, "mark.svg", variable), "");
        EXPECT_FALSE (face::loadArt (edition, "mark.svg", variable).isValid());
    }));
    EXPECT_FALSE (face::loadArt (edition, "dashboard.webp", variable).isValid());

    // A link to a regular file is art like the file.
    ArtHome::write (art.elsewhere.getChildFile ("real.txt"), "linked");
    ASSERT_TRUE (art.elsewhere.getChildFile ("real.txt").createSymbolicLink (art.elsewhere.getChildFile ("linked.txt"), true));
    EXPECT_EQ (face::artText (edition, "linked.txt", variable), "linked");
}

TEST (EditionArtLookup, withoutTheFactoryFolderNothingIsFoundButInTheVariablesFolder)
{
    ArtHome art;
    ASSERT_FALSE (art.factory.exists());
    EXPECT_EQ (face::facesFolder (edition), art.faces);
    for (const char* name : { "dashboard.webp", "mark.svg", "midi.txt" })
    {
        EXPECT_FALSE (face::hasArt (edition, name, variable)) << name;
        EXPECT_EQ (face::artText (edition, name, variable), "") << name;
    }

    ArtHome::write (art.elsewhere.getChildFile ("midi.txt"), "variable");
    const ScopedVariable set (variable, art.elsewhere.getFullPathName().toStdString());
    EXPECT_TRUE (face::hasArt (edition, "midi.txt", variable));
    EXPECT_FALSE (face::hasArt (edition, "dashboard.webp", variable));
}

TEST (ArtDecoding, theNameChoosesTheDecoderAndRefusedPicturesAreNull)
{
    const std::vector<std::uint8_t> twoPixels { 10, 20, 30, 255, 40, 50, 60, 255 };
    const auto webp = losslessWebp (twoPixels, 2, 1);

    // A lossless picture of 16383 × 1 with its width field raised to 16384.
    auto wide = losslessWebp (std::vector<std::uint8_t> (16383 * 4, 0), 16383, 1);
    ASSERT_EQ (wide[20], 0x2f);
    wide[21] = 0xff;
    wide[22] = static_cast<std::uint8_t> ((wide[22] & 0xc0) | 0x3f);

    // An extended header with the animation flag, an ANIM chunk and the still's frame after it.
    Bytes animated { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0x02, 0, 0, 0,
                     1, 0, 0, 0, 0, 0, 'A', 'N', 'I', 'M', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    animated.insert (animated.end(), webp.begin() + 12, webp.end());
    animated[4] = static_cast<std::uint8_t> (animated.size() - 8);

    juce::Image small (juce::Image::RGB, 3, 2, true);
    small.setPixelAt (1, 1, juce::Colours::red);
    const auto png = encoded (juce::PNGImageFormat(), small);
    const auto jpeg = encoded (juce::JPEGImageFormat(), small);
    auto twiceHeaded = png;
    twiceHeaded.insert (twiceHeaded.begin() + 33, png.begin() + 8, png.begin() + 33);

    struct Case
    {
        const char* name;
        Bytes bytes;
        int width; // 0: a null image
    };
    const Case cases[] {
        { "knob.WEBP", webp, 2 },
        { "wide.webp", wide, 0 },
        { "animated.webp", animated, 0 },
        { "garbage.webp", { 1, 2, 3, 4, 5, 6, 7, 8 }, 0 },
        { "empty.webp", {}, 0 },
        { "still.png", png, 3 },
        { "still.jpg", jpeg, 3 },
        { "png-named.webp", png, 0 },
        { "garbage.png", { 1, 2, 3 }, 0 },
        // Damaged files that crash the framework's own readers over the system libraries: a PNG
        // cut short, a PNG with a second header, a JPEG without its frame.
        { "short.png", Bytes (png.begin(), png.begin() + 40), 0 },
        { "twice.png", twiceHeaded, 0 },
        { "frameless.jpg", { 0xff, 0xd8, 0xff, 0xc4, 0x00, 0x03, 0x00, 0xff, 0xda, 0x00, 0x02, 0xff, 0xd9 }, 0 },
    };

    ArtHome art;
    const ScopedVariable set (variable, art.elsewhere.getFullPathName().toStdString());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = art.elsewhere.getChildFile (c.name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto image = face::loadArt (edition, c.name, variable);
        EXPECT_EQ (image.isValid(), c.width > 0);
        if (c.width > 0)
        {
            EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
            EXPECT_EQ (image.getWidth(), c.width);
        }
    }
    EXPECT_EQ (face::loadArt (edition, "knob.WEBP", variable).getPixelAt (1, 0), juce::Colour (40, 50, 60));
    EXPECT_EQ (face::loadArt (edition, "still.png", variable).getPixelAt (1, 1), juce::Colours::red);
    EXPECT_FALSE (face::loadArt (edition, "absent.webp", variable).isValid());
}

TEST (ArtDecoding, webpColoursArePremultipliedWithRounding)
{
    // Red, green, blue, alpha in; the stored red byte out (rounded, where truncating would give 0
    // for the second pixel), and the stored alpha.
    struct Case
    {
        std::uint8_t red, alpha, storedRed;
    };
    const Case cases[] { { 255, 128, 128 }, { 1, 128, 1 }, { 200, 0, 0 }, { 77, 255, 77 }, { 254, 1, 1 }, { 100, 200, 78 } };
    std::vector<std::uint8_t> rgba;
    for (const auto& c : cases)
        rgba.insert (rgba.end(), { c.red, 0, 0, c.alpha });
    const auto bytes = losslessWebp (rgba, static_cast<int> (std::size (cases)), 1);

    const auto image = face::decodeArt (bytes.data(), bytes.size(), "fader-cap.webp");
    ASSERT_TRUE (image.isValid());
    for (int x = 0; x < static_cast<int> (std::size (cases)); ++x)
    {
        EXPECT_EQ (rawByte (image, x, 0, 2), cases[x].storedRed) << x;
        EXPECT_EQ (rawByte (image, x, 0, 3), cases[x].alpha) << x;
    }
}
