#include "EditionArt.h"

#include "editions/b/Art.h"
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
    face::Places places;
    juce::Rectangle<int> sceneWindow;
    std::vector<const char*> extras; // the edition's own files beside the common ones
    bool outlinesAsDrawn = true;     // false where the amp picture moves the outlined parts into place
};

std::vector<Edition> editions()
{
    return { { "CindralBass", "CINDRAL_ART_DIR", cindral::facePlaces(), { 0, 0, 1672, 525 }, { "still.jpg" }, false },
             { "MarluneBass", "FATHOMEL_ART_DIR", fathomel::facePlaces(), { 0, 0, 1672, 640 }, { "sea.webp", "atlas.webp" } },
             { "QuorvaleBass", "QUOR_ART_DIR", quor::facePlaces(), { 0, 0, 1672, 520 }, { "dashboard_dark.webp" } } };
}

// The outlines' orange, within the rounding of two strokes drawn over each other.
bool isOutline (juce::Colour pixel)
{
    const juce::Colour orange (0xFFFF8A3Du);
    return std::abs (pixel.getRed() - orange.getRed()) <= 2 && std::abs (pixel.getGreen() - orange.getGreen()) <= 2
           && std::abs (pixel.getBlue() - orange.getBlue()) <= 2;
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

        const auto dashboard = face::loadArt (edition.folder, "dashboard.webp", edition.variable);
        ASSERT_EQ (dashboard.getBounds(), juce::Rectangle<int> (0, 0, 1672, 941));
        const auto window = edition.sceneWindow;
        for (const auto& inside : { window.getTopLeft(), window.getCentre(), window.getBottomRight() - juce::Point<int> (1, 1) })
            EXPECT_EQ (dashboard.getPixelAt (inside.x, inside.y).getAlpha(), 0) << inside.toString();
        for (const auto& panel : { juce::Point<int> (0, window.getBottom()), juce::Point<int> (1671, 940), juce::Point<int> (836, 930) })
            EXPECT_EQ (dashboard.getPixelAt (panel.x, panel.y).getAlpha(), 255) << panel.toString();

        // The outlines sit on the console's fixed places: the drive knob's left edge and the undo
        // key's top edge carry the outline colour, the panel beside them does not. Edition D's
        // picture swaps the key panel into place and enlarges the drive's ring; its painted face is
        // checked with the picture.
        if (edition.outlinesAsDrawn)
        {
            const auto drive = edition.places.drive;
            const auto driveEdge = juce::roundToInt (std::ceil (drive.getX()));
            const auto driveMiddle = juce::roundToInt (drive.getCentreY());
            EXPECT_TRUE (isOutline (dashboard.getPixelAt (driveEdge, driveMiddle)));
            EXPECT_FALSE (isOutline (dashboard.getPixelAt (driveEdge - 3, driveMiddle)));
            const auto undo = face::holeKeyBounds (edition.places, 0);
            EXPECT_TRUE (isOutline (dashboard.getPixelAt (undo.getCentreX() - 10, undo.getY())));
            EXPECT_FALSE (isOutline (dashboard.getPixelAt (undo.getCentreX() - 10, undo.getY() - 3)));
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
// unit normals), and both dashboards with a see-through glass and an opaque dial face at the pivot.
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
        const auto alphaAt = [&] (int x, int y) { return picture.rgba[(static_cast<size_t> (y) * 1672 + static_cast<size_t> (x)) * 4 + 3]; };
        EXPECT_EQ (alphaAt (836, 260), 0);   // the glass
        EXPECT_EQ (alphaAt (119, 565), 255); // the dial's pivot
    }
}
