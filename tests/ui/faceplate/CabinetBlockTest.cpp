#include "CabinetFixture.h"
#include "ComponentImage.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"
#include "cabir/DrawnCabinetLabel.h"
#include "tables/Choices.h"

#include <gtest/gtest.h>

using kestrune::testing::CabinetFixture;
using kestruneamp::CabinetBlock;
using kestruneamp::device::Cabinets::Cabinet;

namespace
{
// A featured cabinet's description changed so that it equals no catalog entry.
cabir::State unlisted (const cabir::State& from, double x = 0.123)
{
    auto description = from;
    description.micA.x = x;
    return description;
}

juce::File goldenFile (const char* name)
{
    return juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (name);
}
} // namespace

TEST (CabinetBlock, labelsTheChoiceAfterTheEntryItWasPickedFrom)
{
    CabinetFixture f;
    auto& block = f.open();
    EXPECT_EQ (block.label(), "NO IR"); // a bass factory index
    EXPECT_EQ (block.currentChoiceIndex(), -1);

    block.selectChoice (2);
    f.settle();
    block.tick();
    EXPECT_EQ (block.label(), f.featured()[2].name);
    EXPECT_EQ (block.currentChoiceIndex(), 2);
    EXPECT_EQ (block.factoryRow().selected, 2);

    // A drawn cabinet of no list shows its drawn label and marks no slot.
    const auto other = unlisted (f.featured()[0].state);
    f.adopt (other);
    block.tick();
    EXPECT_EQ (block.label(), kestruneamp::drawnCabinetLabel (other));
    EXPECT_EQ (block.currentChoiceIndex(), -1);
    EXPECT_EQ (block.factoryRow().selected, -1);
    EXPECT_EQ (block.sketchView().drawnBoxIndex, kestruneamp::device::Cabinets::bassVocabulary().boxIndex (other.box));

    // An embedded key the table lacks makes the choice a factory index again.
    f.processor->parameters().state.setProperty ("cab_ir_user", "no-such-key", nullptr);
    block.tick();
    EXPECT_EQ (block.label(), "NO IR");
    EXPECT_EQ (block.sketchView().drawnBoxIndex, -1);
}

TEST (CabinetBlock, aCatalogPickKeepsItsCatalogNameWhenItEqualsAFeaturedCabinet)
{
    CabinetFixture f;
    auto& block = f.open();
    const auto& all = kestruneamp::device::Cabinets::all (1);
    int featuredIndex = -1, catalogIndex = -1;
    for (int i = 0; i < f.featuredCount() && catalogIndex < 0; ++i)
        for (size_t j = 0; j < all.size() && catalogIndex < 0; ++j)
            if (all[j].state == f.featured()[static_cast<size_t> (i)].state)
                featuredIndex = i, catalogIndex = static_cast<int> (j);
    ASSERT_GE (catalogIndex, 0) << "a featured cabinet is also in the full catalog";

    block.irMenuChosen (600 + catalogIndex, {}, {});
    f.settle();
    block.tick();
    EXPECT_EQ (block.label(), all[static_cast<size_t> (catalogIndex)].name);
    EXPECT_EQ (block.currentChoiceIndex(), -1); // remembered from the catalog, not the featured row

    const auto match = block.findCatalogMatch (all[static_cast<size_t> (catalogIndex)].state, {});
    EXPECT_EQ (match.kind, 2);
    EXPECT_EQ (match.index, catalogIndex);
    juce::ignoreUnused (featuredIndex);
}

TEST (CabinetBlock, findsTheCatalogMatchInTheOrderOfItsSources)
{
    CabinetFixture f;
    auto& block = f.open();
    const auto& all = kestruneamp::device::Cabinets::all (1);
    const auto featuredState = f.featured()[3].state;
    int catalogIndex = -1;
    for (size_t j = 0; j < all.size() && catalogIndex < 0; ++j)
        if (all[j].state == featuredState)
            catalogIndex = static_cast<int> (j);

    const auto presetOnly = unlisted (featuredState);
    // Two preset files whose names differ only in case: two files here.
    const std::vector<Cabinet> presets { { "one", presetOnly, "/p/Cab.toml", {} },
                                         { "two", presetOnly, "/p/cab.toml", {} },
                                         { "three", featuredState, "/p/three.toml", {} } };

    struct Case
    {
        const char* what;
        int rememberedKind, rememberedIndex;
        const char* rememberedFile;
        cabir::State description;
        int kind, index;
        const char* file;
    };
    const Case cases[] = {
        { "nothing remembered: featured first", 0, -1, "", featuredState, 1, 3, "" },
        { "remembered featured by index", 1, 3, "", featuredState, 1, 3, "" },
        { "remembered catalog by index", 2, catalogIndex, "", featuredState, 2, catalogIndex, "" },
        { "remembered index of another entry", 1, 4, "", featuredState, 1, 3, "" },
        { "remembered preset by file", 3, -1, "/p/three.toml", featuredState, 3, 2, "/p/three.toml" },
        { "remembered preset, exact case", 3, -1, "/p/cab.toml", presetOnly, 3, 1, "/p/cab.toml" },
        { "a preset only", 0, -1, "", presetOnly, 3, 0, "/p/Cab.toml" },
        { "nowhere", 0, -1, "", unlisted (presetOnly, 0.321), 0, -1, "" },
    };
    for (const auto& c : cases)
    {
        if (c.rememberedKind == 2 && catalogIndex < 0)
            continue;
        block.remember (c.rememberedKind, c.rememberedIndex, c.rememberedFile);
        const auto match = block.findCatalogMatch (c.description, presets);
        EXPECT_EQ (match.kind, c.kind) << c.what;
        EXPECT_EQ (match.index, c.index) << c.what;
        EXPECT_EQ (match.presetFile, juce::String (c.file)) << c.what;
    }

    // A NaN in a description equals nothing, itself included.
    auto notANumber = featuredState;
    notANumber.blend = std::numeric_limits<double>::quiet_NaN();
    block.remember (0, -1, {});
    EXPECT_EQ (block.findCatalogMatch (notANumber, {}).kind, 0);
}

TEST (CabinetBlock, stepsWrapInTheFactoryRowAndADrawnCabinetOfNoRowStepsToTheFirst)
{
    CabinetFixture f;
    auto& block = f.open();
    const int last = f.featuredCount() - 1;
    ASSERT_GT (last, 0);

    struct Case
    {
        const char* what;
        int from; // featured index, -1 for NO IR, -2 for a drawn cabinet of no list
        int direction;
        int to;
    };
    const Case cases[] = {
        { "forward from the last", last, 1, 0 },
        { "back from the first", 0, -1, last },
        { "forward in the middle", 1, 1, 2 },
        { "forward from no cabinet", -1, 1, 0 },
        { "back from no cabinet", -1, -1, last },
        { "forward from an unlisted drawn cabinet", -2, 1, 0 },
        { "back from an unlisted drawn cabinet", -2, -1, last },
    };
    for (const auto& c : cases)
    {
        f.processor->parameters().state.setProperty ("cab_ir_user", {}, nullptr);
        if (c.from >= 0)
            f.adopt (f.featured()[static_cast<size_t> (c.from)].state);
        else if (c.from == -2)
            f.adopt (unlisted (f.featured()[0].state));
        block.remember (c.from >= 0 ? 1 : 0, c.from, {});
        block.tick();

        block.stepIr (c.direction);
        f.settle();
        block.tick();
        EXPECT_EQ (block.currentChoiceIndex(), c.to) << c.what;
        EXPECT_EQ (block.label(), f.featured()[static_cast<size_t> (c.to)].name) << c.what;
    }
}

TEST (CabinetBlock, userFilesStepAmongThemselvesAndADeletedFileKeepsItsLabel)
{
    CabinetFixture f;
    auto& block = f.open();
    EXPECT_FALSE (block.userRow().isVisible());
    const auto requested = f.processor->requestedCabGeneration();
    block.stepUserRow (1); // no user files: nothing
    EXPECT_EQ (f.processor->requestedCabGeneration(), requested);

    f.addUserFile ("A.wav", 60);
    f.addUserFile ("B.wav", 61);
    f.addUserFile ("C.wav", 62);
    block.rescanUserIrs();
    ASSERT_EQ (block.userFiles().size(), 3);
    EXPECT_TRUE (block.userRow().isVisible());
    EXPECT_EQ (block.userRow().count, 3);
    const int F = f.featuredCount();

    block.selectChoice (F + 2);
    EXPECT_EQ (block.label(), block.userFiles()[2].getFileNameWithoutExtension());
    EXPECT_EQ (block.currentChoiceIndex(), F + 2);
    EXPECT_EQ (block.userRow().selected, 2);

    block.stepIr (1); // the user row wraps
    EXPECT_EQ (block.currentChoiceIndex(), F);
    block.stepIr (-1);
    EXPECT_EQ (block.currentChoiceIndex(), F + 2);
    block.stepUserRow (1);
    EXPECT_EQ (block.currentChoiceIndex(), F);

    // Deleted on disk but embedded in the state: the label stays, the index is -1, and the
    // arrows step in the factory row.
    const auto label = block.label();
    ASSERT_TRUE (block.userFiles()[0].deleteFile());
    block.rescanUserIrs();
    block.tick();
    EXPECT_EQ (block.label(), label);
    EXPECT_EQ (block.currentChoiceIndex(), -1);
    EXPECT_EQ (block.userRow().selected, -1);
    block.stepIr (1);
    f.settle();
    block.tick();
    EXPECT_EQ (block.currentChoiceIndex(), 0);
}

TEST (CabinetBlock, theUserListFollowsACaseOnlyRenameAndHidesWhenEmpty)
{
    CabinetFixture f;
    auto file = f.addUserFile ("Cab.wav");
    auto& block = f.open();
    ASSERT_EQ (block.userFiles().size(), 1);
    EXPECT_TRUE (block.userRow().isVisible());

    ASSERT_TRUE (file.moveFileTo (file.getSiblingFile ("cab.wav")));
    block.rescanUserIrs();
    ASSERT_EQ (block.userFiles().size(), 1);
    EXPECT_EQ (block.userFiles()[0].getFileName(), "cab.wav");

    ASSERT_TRUE (block.userFiles()[0].deleteFile());
    block.rescanUserIrs();
    EXPECT_FALSE (block.userRow().isVisible());
    EXPECT_FALSE (block.userArrow (1).isVisible());
}

TEST (CabinetBlock, aDragAcrossTheFactoryRowPreviewsEachSlotAndCommitsOnce)
{
    CabinetFixture f;
    auto& block = f.open (400, 220);
    auto& row = block.factoryRow();
    const auto before = f.processor->requestedCabGeneration();
    const auto applied = f.processor->lastAppliedCabGeneration();

    row.mouseDown (kestrune::testing::mouseEventAt (row, { row.slotX (0), 5.0f }));
    row.mouseDrag (kestrune::testing::mouseEventAt (row, { row.slotX (1), 5.0f }, {}, 1, true));
    row.mouseDrag (kestrune::testing::mouseEventAt (row, { row.slotX (2), 5.0f }, {}, 1, true));
    // The previews leave the state alone.
    f.settle();
    block.tick();
    EXPECT_EQ (block.label(), "NO IR");
    EXPECT_EQ (f.processor->requestedCabGeneration(), before + 3);

    row.mouseUp (kestrune::testing::mouseEventAt (row, { row.slotX (2), 5.0f }));
    EXPECT_EQ (f.processor->requestedCabGeneration(), before + 4);
    f.settle();
    block.tick();
    EXPECT_GT (f.processor->lastAppliedCabGeneration(), applied);
    EXPECT_EQ (block.label(), f.featured()[2].name);
    EXPECT_EQ (row.selected, 2);
}

TEST (CabinetBlock, laysOutTheRailRowsAndViewsOfTheBassChain)
{
    CabinetFixture f;
    f.addUserFile ("A.wav");
    // Body = block less 12 at each side, less 23 above and 11 below.
    auto& block = f.open (324, 200);
    EXPECT_TRUE (block.showTitle); // body 300
    ASSERT_NE (block.mix(), nullptr);
    EXPECT_EQ (block.mix()->getBounds(), juce::Rectangle<int> (12 + 300 - 46, 23, 46, 166));
    const int w = 300 - 46 - 8;
    EXPECT_EQ (block.factoryRow().getBounds(), juce::Rectangle<int> (12 + 16, 23 + 166 - 20, w - 32, 20));
    EXPECT_EQ (block.userRow().getBounds(), juce::Rectangle<int> (12 + 16, 23 + 138 - 20, w - 32, 20));
    EXPECT_EQ (block.waveArea(), juce::Rectangle<int> (12, 23, w, 138 - 20 - 8));
    EXPECT_FALSE (block.filterSwitch (0).isVisible());
    EXPECT_FALSE (block.filterCaption (1).isVisible());

    block.setSize (323, 200);
    EXPECT_FALSE (block.showTitle);

    // A body narrower than the rail gives it everything.
    block.setSize (24 + 40, 200);
    EXPECT_EQ (block.mix()->getWidth(), 40);
    EXPECT_EQ (block.waveArea().getWidth(), 0);
    EXPECT_EQ (block.factoryRow().getWidth(), 0);

    // A body under 20 high goes to the bottom row.
    block.setSize (324, 34 + 15);
    EXPECT_EQ (block.factoryRow().getHeight(), 15);
    EXPECT_EQ (block.waveArea().getHeight(), 0);
    EXPECT_EQ (block.sketchView().getHeight(), 0);
}

TEST (CabinetBlock, theOtherChainShowsTheFilterSwitchesWithCaptionsFrom300)
{
    CabinetFixture f (2);
    auto& block = f.open (324, 200);
    EXPECT_EQ (block.mix(), nullptr);
    for (int row : { 0, 1 })
    {
        EXPECT_TRUE (block.filterSwitch (row).isVisible()) << row;
        EXPECT_TRUE (block.filterCaption (row).isVisible()) << row;
        EXPECT_TRUE (block.filterSwitch (row).getTooltip().isEmpty()) << row;
    }
    EXPECT_FALSE (block.filterSwitch (2).isVisible()); // the phase switch is never shown
    EXPECT_EQ (block.filterSwitch (0).getBounds(), juce::Rectangle<int> (12, 23 + 166 - 20 + 2, 30, 16));
    EXPECT_EQ (block.filterSwitch (1).getBounds(), juce::Rectangle<int> (12 + 300 - 70, 23 + 166 - 20 + 2, 30, 16));
    EXPECT_EQ (block.factoryRow().getX(), 12 + 70 + 8 + 16);
    EXPECT_EQ (block.label(), kestruneamp::choices::cabIrTitles[f.processor->currentCabIr().factoryIndex]);

    block.setSize (323, 200);
    EXPECT_FALSE (block.filterCaption (0).isVisible());
    EXPECT_EQ (block.filterSwitch (0).getTooltip(), "HPF");
    EXPECT_EQ (block.filterSwitch (1).getTooltip(), "LPF");

    // A click on a switch writes its parameter as one gesture; the switch follows the parameter.
    auto* hpf = f.processor->parameter ("cab_hpf_on");
    const bool was = hpf->getValue() > 0.5f;
    block.filterSwitch (0).toggle();
    EXPECT_EQ (hpf->getValue() > 0.5f, ! was);
    kestrune::testing::drainMessages();
    EXPECT_EQ (block.filterSwitch (0).on, ! was);
}

TEST (CabinetBlock, aMixDragIsOneWorkspaceEdit)
{
    CabinetFixture f;
    auto& block = f.open (400, 220);
    auto& workspace = f.processor->workspace();
    ASSERT_NE (block.mix(), nullptr);
    block.mix()->onGesture (true);
    const auto steps = workspace.activeHistory().undoSteps.size();
    auto* mix = f.processor->parameter ("cab_mix");
    for (float v : { 0.2f, 0.4f, 0.6f })
        mix->setValueNotifyingHost (v);
    block.mix()->onGesture (false);
    ASSERT_EQ (workspace.activeHistory().undoSteps.size(), steps + 1);
    EXPECT_EQ (workspace.activeHistory().undoSteps.back().kind, kestruneamp::Workspace::Step::edit);
}

TEST (CabinetBlock, paintsADrawnCabinetAndAUserFile)
{
    CabinetFixture f;
    f.addUserFile ("Room 4x10.wav");
    auto& block = f.open (360, 220);
    f.adopt (f.featured()[0].state);
    block.remember (1, 0, {});
    block.tick();
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (block), goldenFile ("cabinet-drawn-360x220.png")));

    block.selectChoice (f.featuredCount());
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (block), goldenFile ("cabinet-user-360x220.png")));
}
