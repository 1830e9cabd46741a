#include "EditionArt.h"

#include "editions/b/Art.h"
#include "PlacementPattern.h"
#include "ScopedVariable.h"
#include "editions/c/scene/SpriteSheet.h"
#include "face/EditionArt.h"
#include "face/EditionFaces.h"
#include "kit/OpaqueBounds.h"
#include "LetteringRecorder.h"
#include "chrome/AppFont.h"
#include "face/Lettering.h"
#include "face/MidiPanel.h"
#include "processor/Lineup.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace kestruneamp;
using kestrune::testing::ScopedVariable;

namespace
{
// The build's art, drawn by the build step.
const juce::File builtFaces { KESTRUNE_EDITION_ART };

struct Edition
{
    const char* folder;
    const char* variable;
    juce::Rectangle<int> glass; // where the scene shows through the dashboards
    std::vector<const char*> dashboards;
    std::vector<const char*> extras; // the edition's own files beside the common ones
};

std::vector<Edition> editions()
{
    return { { "CindralBass", "CINDRAL_ART_DIR", { 12, 10, 1648, 515 }, { "dashboard.webp" }, { "still.jpg" } },
             { "MarluneBass", "FATHOMEL_ART_DIR", { 14, 10, 1644, 630 }, { "dashboard.webp" }, { "sea.webp", "atlas.webp" } },
             { "QuorvaleBass", "QUOR_ART_DIR", { 14, 10, 1644, 510 }, { "dashboard.webp", "dashboard_dark.webp" }, { "dashboard_dark.webp" } } };
}

// Within a few steps of one of the placement pattern's colours.
bool isPlacementMark (juce::Colour pixel)
{
    const auto near = [pixel] (juce::Colour mark) {
        return pixel.getAlpha() > 0 && std::abs (pixel.getRed() - mark.getRed()) <= 12 && std::abs (pixel.getGreen() - mark.getGreen()) <= 12
               && std::abs (pixel.getBlue() - mark.getBlue()) <= 12;
    };
    return near (kestrune::testing::placementOutline) || near (kestrune::testing::placementForeign);
}

// No MIDI inputs and no standalone holder: the MIDI panel shows the command sheet alone.
struct NoInputs : face::MidiPanel::Inputs
{
    bool available() const override { return false; }
    juce::Array<juce::MidiDeviceInfo> devices() const override { return {}; }
    bool isEnabled (const juce::String&) const override { return false; }
    void setEnabled (const juce::String&, bool) override {}
};

// Every file under the folder, by its path relative to it.
std::map<juce::String, juce::File> filesUnder (const juce::File& folder)
{
    std::map<juce::String, juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        files[entry.getFile().getRelativePathFrom (folder)] = entry.getFile();
    return files;
}
} // namespace

TEST (GeneratedEditionArt, aSecondRunWritesTheSameBytes)
{
    const auto again = juce::File::createTempFile ("faces");
    ASSERT_TRUE (editionart::writeEditionArt (again));
    const auto built = filesUnder (builtFaces);
    const auto written = filesUnder (again);
    ASSERT_FALSE (built.empty());
    ASSERT_EQ (built.size(), written.size());
    for (const auto& [name, file] : built)
    {
        ASSERT_EQ (written.count (name), 1u) << name;
        EXPECT_TRUE (file.hasIdenticalContentTo (written.at (name))) << name;
    }
    again.deleteRecursively();
}

TEST (GeneratedEditionArt, everyEditionFindsItsArtInTheBuildsFolder)
{
    for (const auto& edition : editions())
    {
        SCOPED_TRACE (edition.folder);
        EXPECT_FALSE (face::hasArt (edition.folder, "dashboard.webp", edition.variable));
        const ScopedVariable set (edition.variable, builtFaces.getChildFile (edition.folder).getFullPathName().toStdString());

        auto names = std::vector<const char*> { "dashboard.webp", "knob-drive.webp", "knob-tone.webp", "fader-cap.webp" };
        names.insert (names.end(), edition.extras.begin(), edition.extras.end());
        for (const char* name : names)
            EXPECT_TRUE (face::loadArt (edition.folder, name, edition.variable).isValid()) << name;
        EXPECT_TRUE (face::hasArt (edition.folder, "dashboard.webp", edition.variable));

        // The glass is see-through and everything round it opaque: edition B's world fits its glass
        // to the pixels that are not, edition C's scene masks itself out under the opaque ones.
        for (const char* name : edition.dashboards)
        {
            const auto dashboard = face::loadArt (edition.folder, name, edition.variable);
            SCOPED_TRACE (name);
            ASSERT_EQ (dashboard.getBounds(), juce::Rectangle<int> (0, 0, 1672, 941));
            juce::Rectangle<int> seeThrough;
            for (int y = 0; y < dashboard.getHeight(); ++y)
                for (int x = 0; x < dashboard.getWidth(); ++x)
                    if (dashboard.getPixelAt (x, y).getAlpha() < 255)
                        seeThrough = seeThrough.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : seeThrough.getUnion ({ x, y, 1, 1 });
            EXPECT_EQ (seeThrough, edition.glass);
            EXPECT_EQ (dashboard.getPixelAt (edition.glass.getCentreX(), edition.glass.getCentreY()).getAlpha(), 0);
        }

        for (const char* name : { "knob-drive.webp", "knob-tone.webp", "fader-cap.webp" })
        {
            const auto picture = face::loadArt (edition.folder, name, edition.variable);
            EXPECT_FALSE (face::opaqueBounds (picture).isEmpty()) << name;
            EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha(), 0) << name;
            EXPECT_EQ (picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2).getAlpha(), 255) << name;
        }

        EXPECT_NE (juce::Drawable::createFromSVG (*juce::parseXML (face::artText (edition.folder, "mark.svg", edition.variable))),
                   nullptr);
    }
}

// The placement pattern belongs to the tests: no picture of a console's face that the editions ship
// marks a place with it.
TEST (GeneratedEditionArt, noShippedFacePictureCarriesThePlacementPatternsMarks)
{
    for (const auto& edition : editions())
    {
        const ScopedVariable set (edition.variable, builtFaces.getChildFile (edition.folder).getFullPathName().toStdString());
        auto names = edition.dashboards;
        names.insert (names.end(), { "knob-drive.webp", "knob-tone.webp", "fader-cap.webp" });
        for (const char* name : names)
        {
            const auto picture = face::loadArt (edition.folder, name, edition.variable);
            ASSERT_TRUE (picture.isValid()) << name;
            int marks = 0;
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    marks += isPlacementMark (picture.getPixelAt (x, y)) ? 1 : 0;
            EXPECT_EQ (marks, 0) << edition.folder << "/" << name;
        }
    }
}

TEST (GeneratedEditionArt, theSeaVisitorsSpriteSheetDescribesItsAtlas)
{
    const ScopedVariable set ("FATHOMEL_ART_DIR", builtFaces.getChildFile ("MarluneBass").getFullPathName().toStdString());
    const auto atlas = face::loadArt ("MarluneBass", "atlas.webp", "FATHOMEL_ART_DIR");
    const auto sheet = fathomel::parseSpriteSheet (face::artText ("MarluneBass", "sprites.txt", "FATHOMEL_ART_DIR").toStdString());

    ASSERT_TRUE (atlas.isValid());
    EXPECT_GT (sheet.pixelsPerMetre, 0.0);
    EXPECT_EQ (sheet.columns * sheet.cellWidth, atlas.getWidth());
    EXPECT_EQ (sheet.rows * sheet.cellHeight, atlas.getHeight());
    EXPECT_EQ (sheet.cells.size(), static_cast<std::size_t> (sheet.columns * sheet.rows));
}

// Each edition's MIDI sheet lists what acts in it: a program change per channel of its line-up,
// the drive and the three tone bands (not controller 20, which reaches an edition switch none of
// them has, nor 21 and 22, the cabinet filters the bass chain keeps off); the panel shows every row
// whole, each number a gap clear of its description.
TEST (GeneratedEditionArt, eachMidiSheetListsWhatActsInItsEditionAndShowsWholeInThePanel)
{
    using kestrune::testing::LetteringRecorder;
    const std::pair<const char*, const channels::Lineup&> sheets[] { { "CindralBass", cindral::lineup() },
                                                                     { "MarluneBass", fathomel::lineup() },
                                                                     { "QuorvaleBass", quor::lineup() } };
    for (const auto& [folder, lineup] : sheets)
    {
        SCOPED_TRACE (folder);
        const auto text = builtFaces.getChildFile (folder).getChildFile ("midi.txt").loadFileAsString();
        const auto lines = juce::StringArray::fromLines (text);
        ASSERT_GE (lines.size(), 3);
        EXPECT_FALSE (lines[0].containsChar ('\t') || lines[0].endsWithChar ('.'));
        EXPECT_TRUE (lines[1].endsWithChar ('.') && ! lines[1].containsChar ('\t'));

        juce::StringArray commands, expected;
        for (size_t i = 0; i < lineup.channels.size(); ++i)
            expected.add ("PC " + juce::String (static_cast<int> (i)));
        expected.addArray ({ "CC 23", "CC 24", "CC 25", "CC 26" });
        for (const auto& line : lines)
            if (line.containsChar ('\t'))
            {
                EXPECT_TRUE (line.fromFirstOccurrenceOf ("\t", false, false).trim().isNotEmpty()) << line;
                commands.add (line.upToFirstOccurrenceOf ("\t", false, false));
            }
        EXPECT_EQ (commands, expected);
        for (size_t i = 0; i < lineup.channels.size(); ++i)
            EXPECT_TRUE (lines.contains ("PC " + juce::String (static_cast<int> (i)) + "\tchannel " + lineup.channels[i].name));

        face::MidiPanel panel (folder, text, std::make_unique<NoInputs>());
        const auto font = face::kernedFont (13.0f, 0.08f);
        for (const auto& row : panel.rows)
            if (row.kind == face::MidiPanel::CommandRow::command)
            {
                EXPECT_GE (static_cast<float> (row.cell), wendmark::appkit::textWidth (font, row.text.toUpperCase()) + 12.0f) << row.text;
                EXPECT_EQ (row.lines.size(), 1) << row.detail; // nothing wraps
            }
        for (const auto& drawn : LetteringRecorder::textsOf (panel))
            EXPECT_LE (LetteringRecorder::widthOf (drawn), drawn.box.getWidth() + 0.05f) << drawn.text << " is cut";
    }
}

// Edition B's finds as its world reads them: a rover and a tube base with its pit's size, each mesh
// in the world's mesh layout and whole (the size the header promises, indices within the vertices,
// unit normals), and both dashboards with a see-through glass and an opaque dial whose hub gives the
// needle its colour.
TEST (GeneratedEditionArt, editionBsFindsAndDashboardsAreWhatItsWorldReads)
{
    const ScopedVariable set ("QUOR_ART_DIR", builtFaces.getChildFile ("QuorvaleBass").getFullPathName().toStdString());
    const auto art = quor::shippedArt();
    EXPECT_EQ (art.finds(), (std::vector<std::string> { "rover3d/rover", "tubebase3d/pit" }));
    EXPECT_NE (art.findText ("tubebase3d/pit.txt").find ("pit: 14"), std::string::npos);

    for (const char* name : { "rover3d/rover.mesh", "tubebase3d/pit.mesh" })
    {
        SCOPED_TRACE (name);
        const auto bytes = art.findBytes (name);
        ASSERT_GE (bytes.size(), 16u);
        EXPECT_EQ (std::string (bytes.begin(), bytes.begin() + 7), "VBMESH1");
        const auto word = [&] (size_t at) {
            std::uint32_t value = 0;
            std::memcpy (&value, bytes.data() + at, 4);
            return value;
        };
        const auto vertices = word (8), indices = word (12);
        ASSERT_EQ (bytes.size(), 16u + 40u * vertices + 4u * indices);
        EXPECT_GT (indices, 0u);
        EXPECT_EQ (indices % 3, 0u);
        for (std::uint32_t i = 0; i < indices; ++i)
            ASSERT_LT (word (16 + 40 * vertices + 4 * i), vertices);
        for (std::uint32_t v = 0; v < vertices; ++v)
        {
            std::array<float, 6> floats {};
            std::memcpy (floats.data(), bytes.data() + 16 + 40 * v, sizeof floats);
            EXPECT_NEAR (std::hypot (floats[3], floats[4], floats[5]), 1.0f, 1e-4f) << v;
            EXPECT_GE (floats[2], 0.0f) << v; // z up, standing on the ground
        }
    }

    for (const auto& source : { art.dashboard, art.dashboardDark })
    {
        ASSERT_TRUE (source);
        const auto picture = source();
        ASSERT_EQ (picture.width, 1672);
        ASSERT_EQ (picture.height, 941);
        const auto channel = [&] (int x, int y, int c) { return static_cast<int> (picture.rgba[(static_cast<size_t> (y) * 1672 + static_cast<size_t> (x)) * 4 + static_cast<size_t> (c)]); };
        EXPECT_EQ (channel (836, 260, 3), 0);   // the glass
        EXPECT_EQ (channel (119, 565, 3), 255); // the dial's pivot
        // The world colours the needle after the hub at the pivot: a red that stands out from the
        // dial's face under it.
        EXPECT_GT (channel (119, 565, 0), channel (119, 565, 1) + 60);
        int contrast = 0;
        for (int c = 0; c < 3; ++c)
            contrast = std::max (contrast, std::abs (channel (119, 565, c) - channel (119, 548, c)));
        EXPECT_GT (contrast, 60);
    }
}
