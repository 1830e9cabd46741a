#include "ComponentImage.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"

#include "faceplate/DisclaimerPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace kestruneamp;
using Pack = DisclaimerPanel::Pack;
using Row = DisclaimerPanel::DeviceRow;

namespace
{
// A pack naming one captured device with `captures` capture files.
Pack pack (const char* make, const char* model, const char* serial, const char* name, int captures, bool factory = true,
           int year = 0, int toneType = 0, const char* alias = "")
{
    Pack p;
    p.name = name;
    p.alias = alias;
    p.factory = factory;
    p.toneType = toneType;
    wendmark::rigplayer::RigUnit unit;
    unit.kind = wendmark::rigplayer::RigUnit::nam;
    unit.gear.make = make;
    unit.gear.model = model;
    unit.gear.serial_number = serial;
    unit.gear.year = year;
    for (int i = 0; i < captures; ++i)
    {
        wendmark::rigplayer::CaptureFile file;
        file.file = "capture" + std::to_string (i) + ".nam";
        unit.captures.files.push_back (file);
    }
    p.rig.chain.push_back (unit);
    return p;
}

juce::Array<Pack> packs (std::initializer_list<Pack> list)
{
    juce::Array<Pack> all;
    for (const auto& p : list)
        all.add (p);
    return all;
}
} // namespace

TEST (DisclaimerPanel, packsOfOneDeviceMergeIntoOneRowWithSortedYearsAndChannels)
{
    const auto rows = DisclaimerPanel::rowsFrom (
        packs ({ pack ("Acme", "B-15", "77", "Acme B-15 crunch", 2, true, 1971, 2, "Crunch"),
                 pack ("Acme", "B-15", "77", "Acme B-15 clean", 1, true, 1969, 0, "Clean"),
                 pack ("Acme", "B-15", "77", "Acme B-15 clean", 1, true, 1971, 0, "Clean"),
                 pack ("Acme", "B-15", "78", "Acme B-15 (late)", 1, false) }),
        true);
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].captures, 4);
    EXPECT_EQ (rows[0].years, (std::vector<int> { 1969, 1971 }));
    ASSERT_EQ (rows[0].channels.size(), 3u);
    EXPECT_EQ (rows[0].channels[0].name, "Clean");
    EXPECT_EQ (rows[0].channels[2].name, "Crunch");
    EXPECT_EQ (DisclaimerPanel::joinYears (rows[0].years), "1969, 1971");
}

TEST (DisclaimerPanel, twinsOfOneModelTakeTheirDisplayNameOrSerialAsTitle)
{
    auto rows = DisclaimerPanel::rowsFrom (packs ({ pack ("Acme", "Bassman", "1", "Acme Silverface (1972)", 1),
                                                    pack ("Acme", "Bassman", "2", "acme Bassman (blackface)", 1),
                                                    pack ("Acme", "Bassman", "", "Bassman", 1, true, 0, 0),
                                                    pack ("Zed", "Solo", "9", "Zed Solo", 1) }),
                                           true);
    std::vector<juce::String> titles;
    for (const auto& row : rows)
        titles.push_back (row.title);
    EXPECT_EQ (titles, (std::vector<juce::String> { "Bassman", "Bassman 2", "Silverface", "Solo" }));
}

TEST (DisclaimerPanel, theSortIsAStrictOrderEvenWhereOnlyTheLetterCaseDiffers)
{
    Row a, b, c;
    a.make = "Acme", a.title = "X", a.serial = "1";
    b.make = "acme", b.title = "X", b.serial = "2";
    c.make = "Acme", c.title = "X", c.serial = "3";
    const std::vector<Row> rows { a, b, c };
    // Irreflexive, asymmetric and transitive over every triple, and one order from every start.
    for (const auto& x : rows)
    {
        EXPECT_FALSE (DisclaimerPanel::rowBefore (x, x));
        for (const auto& y : rows)
        {
            EXPECT_FALSE (DisclaimerPanel::rowBefore (x, y) && DisclaimerPanel::rowBefore (y, x));
            for (const auto& z : rows)
                if (DisclaimerPanel::rowBefore (x, y) && DisclaimerPanel::rowBefore (y, z))
                {
                    EXPECT_TRUE (DisclaimerPanel::rowBefore (x, z));
                }
        }
    }
    std::vector<int> index { 0, 1, 2 };
    do
    {
        std::vector<Row> sorted;
        for (int i : index)
            sorted.push_back (rows[static_cast<size_t> (i)]);
        std::sort (sorted.begin(), sorted.end(), DisclaimerPanel::rowBefore);
        EXPECT_EQ (sorted[0].serial + sorted[1].serial + sorted[2].serial, "123");
    } while (std::next_permutation (index.begin(), index.end()));
}

TEST (DisclaimerPanel, headingsCountTheirCapturesAndNoPacksLeaveTheMessage)
{
    const auto dash = juce::String::fromUTF8 (" \xe2\x80\x94 ");
    EXPECT_EQ (DisclaimerPanel::sectionHeading ("ADDED BY YOU", 0), "ADDED BY YOU");
    EXPECT_EQ (DisclaimerPanel::sectionHeading ("ADDED BY YOU", 1), "ADDED BY YOU" + dash + "1 NAM CAPTURE");
    EXPECT_EQ (DisclaimerPanel::sectionHeading ("ADDED BY YOU", 12), "ADDED BY YOU" + dash + "12 NAM CAPTURES");

    DisclaimerPanel panel ("KestruneBass");
    panel.setSize (900, 700);
    panel.setPacks ({});
    EXPECT_TRUE (panel.table().rowHits.empty());
    EXPECT_EQ (panel.table().getHeight(), 19 + 50 + 8);

    panel.setPacks (packs ({ pack ("Acme", "One", "", "One", 1), pack ("Zed", "Two", "", "Two", 0, false) }));
    ASSERT_EQ (panel.table().headings.size(), 2u);
    EXPECT_EQ (panel.table().headings[0].text, "SHIPPED WITH KESTRUNEAMP" + dash + "1 NAM CAPTURE");
    EXPECT_EQ (panel.table().headings[1].text, "ADDED BY YOU");
}

TEST (DisclaimerPanel, escapeClosesItOnlyWithoutAModifierAndClicksInsideTheCardKeepItOpen)
{
    DisclaimerPanel panel ("KestruneBass");
    panel.setSize (900, 700);
    panel.setVisible (true);
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (panel.isVisible());
    kestrune::testing::click (panel, panel.cardBounds().getCentre().toFloat());
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
    panel.setVisible (true);
    kestrune::testing::click (panel, { 5.0f, 5.0f });
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.cardBounds(), juce::Rectangle<int> (70, 40, 760, 620));
}

TEST (DisclaimerPanel, aPictureNameLeavingThePackReadsNothing)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("packs", "");
    const auto folder = root.getChildFile ("rig");
    ASSERT_TRUE (folder.createDirectory());
    juce::Image red (juce::Image::ARGB, 8, 8, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (red, png);
    ASSERT_TRUE (root.getChildFile ("outside.png").replaceWithData (png.getData(), png.getDataSize()));
    ASSERT_TRUE (folder.getChildFile ("inside.png").replaceWithData (png.getData(), png.getDataSize()));

    const auto absolute = root.getChildFile ("outside.png").getFullPathName().toStdString();
    for (const auto& [name, readable] : { std::pair<std::string, bool> { "inside.png", true }, std::pair<std::string, bool> { "../outside.png", false },
                                          std::pair<std::string, bool> { absolute, false } })
    {
        auto p = pack ("Acme", "One", "", "One", 1);
        p.file = folder;
        p.rig.picture = name;
        DisclaimerPanel panel ("KestruneBass");
        panel.setSize (900, 700);
        panel.setPacks (packs ({ p }));
        auto& table = panel.table();
        ASSERT_EQ (table.rowHits.size(), 1u);
        kestrune::testing::click (table, table.rowHits[0].bounds.getCentre().toFloat());
        EXPECT_EQ (table.expanded, 0);
        EXPECT_TRUE (table.rowHits[0].row->photoTried);
        EXPECT_EQ (table.rowHits[0].row->photo.isValid(), readable) << name;
    }
    root.deleteRecursively();
}

TEST (DisclaimerPanel, anOpenRowWithItsPhotoMatchesItsPicture)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("photo", "");
    ASSERT_TRUE (folder.createDirectory());
    juce::Image photo (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (photo);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 0.0f, juce::Colours::darkblue, 40.0f, 30.0f, false));
        g.fillAll();
    }
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (photo, png);
    ASSERT_TRUE (folder.getChildFile ("photo.png").replaceWithData (png.getData(), png.getDataSize()));

    auto p = pack ("Acme", "B-15", "77", "Acme B-15", 3, true, 1969, 0, "Clean");
    p.file = folder;
    p.rig.picture = "photo.png";
    p.rig.modeled_by = "The crew";
    p.rig.chain[0].gear.designed_in = "USA";
    p.rig.chain[0].gear.made_in = "Canada";
    DisclaimerPanel panel ("KestruneBass");
    panel.setSize (900, 700);
    panel.setPacks (packs ({ p, pack ("Zed", "Solo", "", "Solo", 1, false) }));
    panel.setVisible (true);
    auto& table = panel.table();
    kestrune::testing::click (table, table.rowHits[0].bounds.getCentre().toFloat());
    ASSERT_TRUE (table.rowHits[0].row->photo.isValid());
    EXPECT_EQ (table.detailBounds.getHeight(), 180);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (panel),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("devices-panel.png")));
    kestrune::testing::click (table, table.rowHits[0].bounds.getCentre().toFloat());
    EXPECT_EQ (table.expanded, -1);
    folder.deleteRecursively();
}
