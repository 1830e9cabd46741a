#include "faceplate/SetupLibrary.h"

#include "ComponentImage.h"
#include "EditorFixture.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"

#include "analysis/Tunings.h"
#include "kit/LiveSpectrum.h"
#include "processor/PreferenceCells.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using namespace kestrune::testing;

namespace
{
// A setup panel over edition A's processor, sized like an editor, with the settings file read back
// as JSON.
struct PanelFixture
{
    PanelFixture (const Product& product = editionWithEditor()) : processor (product), panel (processor, makeSetupLibrary (processor))
    {
        panel.setSize (884, 354);
    }

    juce::var stored (const char* key) const
    {
        return juce::JSON::parse (wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).settingsFile())
            .getProperty (key, {});
    }

    std::vector<std::string> titles (SettingsList& list) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.rowCount(); ++i)
            names.push_back (list.row (i).title.toStdString());
        return names;
    }

    AmpProcessor processor;
    SetupPanel panel;
};

juce::File golden (const char* name)
{
    return juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (name);
}

int undoSteps (AmpProcessor& processor)
{
    return static_cast<int> (processor.workspace().activeHistory().undoSteps.size());
}
} // namespace

TEST (SetupPanel, theCardHeaderAndPagesFollowThePanelsSize)
{
    PanelFixture f;
    EXPECT_EQ (f.panel.cardArea(), juce::Rectangle<int> (82, 12, 720, 330));
    EXPECT_EQ (f.panel.headerArea(), juce::Rectangle<int> (98, 24, 688, 30));
    // The lists keep the height of their rows; the view list leaves room for its scroll bar.
    EXPECT_EQ (f.panel.libraryPage().getBounds(), juce::Rectangle<int> (98, 60, 688, 270));
    EXPECT_EQ (f.panel.viewScroller().getBounds(), juce::Rectangle<int> (98, 60, 688, 270));
    EXPECT_EQ (f.panel.tunerList().getBounds(), juce::Rectangle<int> (98, 60, 688, 120));
    EXPECT_EQ (f.panel.effectsList().getBounds(), juce::Rectangle<int> (98, 60, 688, 80));
    EXPECT_EQ (f.panel.viewList().getBounds(), juce::Rectangle<int> (0, 0, 678, 80));
    // Inside the library page: the tab strip, the two views, the list of one row at the bottom.
    EXPECT_EQ (f.panel.libraryPages()[0].page->getBounds(), juce::Rectangle<int> (0, 24, 688, 206));
    EXPECT_EQ (f.panel.libraryList().getBounds(), juce::Rectangle<int> (0, 230, 688, 40));
    EXPECT_EQ (f.panel.closeButton().getBounds(), juce::Rectangle<int> (98 + 688 - 23, 28, 22, 22));

    f.panel.setSize (500, 200);
    EXPECT_EQ (f.panel.cardArea(), juce::Rectangle<int> (12, 12, 476, 176));

    std::vector<std::string> titles;
    for (const auto& page : f.panel.topPages())
        titles.push_back (page.title.toStdString());
    EXPECT_EQ (titles, (std::vector<std::string> { "LIBRARY", "VIEW", "TUNER", "EFFECTS" }));
}

TEST (SetupPanel, pressesSelectTabsAndOnlyAPressOutsideTheCardHidesIt)
{
    PanelFixture f;
    f.panel.setVisible (true);
    const auto& pages = f.panel.topPages();
    click (f.panel, pages[2].tab.getCentre().toFloat());
    EXPECT_EQ (f.panel.pageIndex(), 2);
    EXPECT_TRUE (f.panel.tunerList().isVisible());
    EXPECT_FALSE (f.panel.libraryPage().isVisible());

    click (f.panel, pages[0].tab.getCentre().toFloat());
    const auto irTab = f.panel.libraryPages()[1].tab + f.panel.libraryPage().getPosition();
    click (f.panel, irTab.getCentre().toFloat());
    EXPECT_EQ (f.panel.libraryTabIndex(), 1);
    EXPECT_TRUE (f.panel.libraryPages()[1].page->isVisible());
    EXPECT_FALSE (f.panel.libraryPages()[0].page->isVisible());

    click (f.panel, { 700.0f, 40.0f }); // the footnote
    click (f.panel, { 90.0f, 300.0f }); // the card's margin
    EXPECT_TRUE (f.panel.isVisible());
    click (f.panel, { 40.0f, 100.0f });
    EXPECT_FALSE (f.panel.isVisible());

    f.panel.setVisible (true);
    EXPECT_FALSE (f.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (f.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (f.panel.isVisible());
    EXPECT_FALSE (f.panel.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (f.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (f.panel.isVisible());
}

TEST (SetupPanel, theTunerRowsReadTheSnappedCellsAndWriteTheSettingsFile)
{
    // Each case a product of its own, so that its cells are made from what its settings file holds.
    struct Case
    {
        const char* name;
        juce::var floor;
        juce::var tuning;
        int floorIndex;
        int tuningIndex;
    };
    for (const auto& c : { Case { "Floor A", -65, "bass-5", 1, 1 }, Case { "Floor B", -75, "guitar-drop-d", 0, 0 },
                           Case { "Floor C", juce::var(), "", 2, 0 } })
    {
        auto product = editionWithEditor();
        product.name = c.name;
        auto& store = wendmark::appkit::SettingsStore::forProduct (product);
        if (! c.floor.isVoid())
            store.set ("tuner_floor_db", c.floor);
        store.set ("tuner_tuning", c.tuning);
        PanelFixture f (product);
        EXPECT_EQ (f.panel.tunerList().row (0).getIndex(), c.floorIndex) << c.name;
        EXPECT_EQ (f.panel.tunerList().row (2).getIndex(), c.tuningIndex) << c.name;
    }

    const auto& product = editionWithEditor();
    PanelFixture f;
    auto& tuner = f.panel.tunerList();
    EXPECT_EQ (f.titles (tuner), (std::vector<std::string> { "LEVEL FLOOR", "DISPLAY", "TUNING" }));
    EXPECT_EQ (tuner.row (0).choices, juce::StringArray ({ "-80", "-70", "-60", "-50" }));
    EXPECT_EQ (tuner.row (2).choices, juce::StringArray ({ "4 STR", "5 STR", "6 STR", "DROP D", "HALF DOWN" }));

    tuner.row (0).setIndex (3);
    EXPECT_EQ (*prefs::tunerFloorDb (product), -50);
    EXPECT_EQ (static_cast<int> (f.stored ("tuner_floor_db")), -50);

    tuner.row (1).setIndex (1);
    EXPECT_EQ (static_cast<int> (f.stored ("tuner_display")), 1);
    EXPECT_EQ (tuner.row (1).getIndex(), 1);
    // A stored poly or auto display highlights no segment.
    *prefs::tunerDisplay (product) = 3;
    EXPECT_EQ (tuner.row (1).getIndex(), 3);

    tuner.row (2).setIndex (3);
    EXPECT_EQ (f.stored ("tuner_tuning").toString(), "bass-drop-d");
    EXPECT_EQ (tuner.row (2).getIndex(), 3);
    // A cell naming a row of the other chain highlights nothing.
    *prefs::tunerTuning (product) = 0;
    EXPECT_EQ (tuner.row (2).getIndex(), -1);
    *prefs::tunerDisplay (product) = 0;
}

TEST (SetupPanel, theViewRowsWriteTheSettingsFileAndTellTheOwner)
{
    PanelFixture f;
    int viewChanges = 0;
    f.panel.onViewChanged = [&] { ++viewChanges; };
    auto& view = f.panel.viewList();
    EXPECT_EQ (f.titles (view), (std::vector<std::string> { "SHOW SPECTRA", "EQ HANDS OVER THE CURVE" }));

    auto* spectra = showSpectraFlag (f.processor.getProduct());
    view.row (0).set (false);
    EXPECT_FALSE (spectra->load());
    EXPECT_FALSE (static_cast<bool> (f.stored ("show_spectra")));
    EXPECT_EQ (viewChanges, 1);
    view.row (0).set (true);

    view.row (1).set (true);
    EXPECT_TRUE (static_cast<bool> (f.stored ("eq_row_on_top")));
    EXPECT_TRUE (view.row (1).get());
    EXPECT_EQ (viewChanges, 3);

    // A demo loop on disk brings the demo player row at the next show.
    setDemoStripShown (f.processor.getProduct(), false);
    f.panel.selectPage (1);
    EXPECT_EQ (f.titles (view), (std::vector<std::string> { "SHOW SPECTRA", "SHOW DEMO PLAYER", "EQ HANDS OVER THE CURVE" }));
    EXPECT_FALSE (view.row (1).get());
    view.row (1).set (true);
    EXPECT_TRUE (static_cast<bool> (f.stored ("show_demo_player")));
    f.panel.buildViewPage();
    EXPECT_TRUE (view.row (1).get());
    EXPECT_TRUE (view.row (2).get());
}

TEST (SetupPanel, placesAreOneUndoStepEachAndPackLevelCompIsLeftToTheTimer)
{
    PanelFixture f;
    auto& effects = f.panel.effectsList();
    EXPECT_EQ (f.titles (effects), (std::vector<std::string> { "DELAY", "REVERB" }));
    const int before = undoSteps (f.processor);
    effects.row (0).setIndex (1);
    EXPECT_EQ (f.processor.parameter ("delay_place")->getValue(), 1.0f);
    EXPECT_EQ (effects.row (0).getIndex(), 1);
    EXPECT_EQ (undoSteps (f.processor), before + 1);
    effects.row (0).setIndex (0);
    EXPECT_EQ (f.processor.parameter ("delay_place")->getValue(), 0.0f);
    EXPECT_EQ (undoSteps (f.processor), before + 2);
    effects.row (1).setIndex (1);
    EXPECT_EQ (f.processor.parameter ("reverb_place")->getValue(), 1.0f);
    EXPECT_EQ (undoSteps (f.processor), before + 3);

    auto& library = f.panel.libraryList();
    EXPECT_EQ (f.titles (library), std::vector<std::string> { "PACK LEVEL COMP" });
    const bool was = library.row (0).get();
    library.row (0).set (! was);
    EXPECT_EQ (library.row (0).get(), ! was);
    EXPECT_EQ (undoSteps (f.processor), before + 3);
}

TEST (SetupPanel, aGuitarProductOffersTheGuitarTuningsAndNoPedalsPageWithoutItsParameter)
{
    auto guitar = editionWithEditor();
    guitar.name = "Test Guitar";
    guitar.chainKind = 2;
    guitar.guitarDrive = true;
    PanelFixture f (guitar);
    ASSERT_EQ (f.processor.parameter ("drive_present"), nullptr);
    for (const auto& page : f.panel.topPages())
        EXPECT_NE (page.title, "PEDALS");
    EXPECT_EQ (f.panel.pedalsList().rowCount(), 0);
    EXPECT_EQ (f.panel.tunerList().row (2).choices, juce::StringArray ({ "STANDARD", "DROP D", "HALF DOWN", "WHOLE DOWN" }));
    EXPECT_EQ (f.panel.tunerList().row (2).getIndex(), 0);
}

TEST (SetupPanel, theLibraryViewAndTunerPagesLookAsDrawn)
{
    // The tuner cells live as long as the process: start them from their defaults.
    const auto& product = editionWithEditor();
    *prefs::tunerFloorDb (product) = -60;
    *prefs::tunerDisplay (product) = 0;
    prefs::setTuning (product, "bass-5");
    // The view settings from their defaults too, and no demo loop on disk.
    showSpectraFlag (product)->store (true);
    wendmark::appkit::SettingsStore::forProduct (product).set ("eq_row_on_top", false);
    juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (demoLoops (true).folder).deleteRecursively();
    PanelFixture f;
    f.panel.setVisible (true);
    EXPECT_TRUE (matchesGoldenImage (paintComponent (f.panel), golden ("setup-library.png")));
    f.panel.selectPage (1);
    EXPECT_TRUE (matchesGoldenImage (paintComponent (f.panel), golden ("setup-view.png")));
    f.panel.selectPage (2);
    EXPECT_TRUE (matchesGoldenImage (paintComponent (f.panel), golden ("setup-tuner.png")));
}
