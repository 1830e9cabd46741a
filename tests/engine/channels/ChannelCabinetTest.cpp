#include "../cabir/IrFileBytes.h"
#include "ChannelFixtures.h"
#include "TestProcessors.h"
#include "cabir/Cabinets.h"
#include "cabir/IrLibrary.h"
#include "channels/CabinetSlots.h"
#include "channels/LineupNode.h"
#include "processor/SavedState.h"
#include "tables/ConsoleKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kestruneamp;
using namespace kestrune::testing::channels;
using kestruneamp::device::IrLibrary;

namespace
{
// An impulse response that decodes; the seed makes its content (and key) its own.
juce::MemoryBlock irBytes (int seed)
{
    std::vector<float> samples (48, 0.0f);
    samples[0] = 0.5f;
    samples[static_cast<size_t> (1 + seed % 40)] = 0.25f;
    return kestrune::testing::wavBytes (samples, { 24, false, 1, 48000.0 });
}

juce::File writeIr (const juce::File& file, int seed)
{
    file.getParentDirectory().createDirectory();
    const auto bytes = irBytes (seed);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// The factory folder with edition B's set list and files, and the user's "Bass IRs" folder with
// files of every kind the list keeps or leaves out. Removed again at the end.
struct IrFolders
{
    IrFolders (const juce::StringArray& setList = { "IRs/Bass/10-wall.wav", "IRs/Bass/01-4x10-Classic.wav", "IRs/Bass/2-box.wav",
                                                    "irs/Bass/03-lower.wav", "IRs/../outside.wav", "IRs/Bass/../../outside.wav",
                                                    "IRs/Bass/missing.wav", "IRs/Bass", "# IRs/Bass/03-lower.wav" })
    {
        factory.getChildFile ("sets").createDirectory();
        factory.getChildFile ("sets/QuorvaleBass.txt").replaceWithText (setList.joinIntoString ("\n"));
        int seed = 0;
        for (const auto* name : { "IRs/Bass/10-wall.wav", "IRs/Bass/01-4x10-Classic.wav", "IRs/Bass/2-box.wav", "IRs/Bass/03-lower.wav", "outside.wav" })
            writeIr (factory.getChildFile (name), ++seed);
        for (const auto* name : { "b10.wav", "b9.wav", "A1.wav", "deep/c.aif", ".dot.wav", "notes.txt" })
            writeIr (user.getChildFile (name), ++seed);
        const auto big = user.getChildFile ("big.wav").getFullPathName().toStdString();
        std::ofstream (big, std::ios::binary) << "RIFF";
        std::filesystem::resize_file (big, 9 * 1024 * 1024);
    }

    ~IrFolders()
    {
        factory.deleteRecursively();
        user.deleteRecursively();
    }

    juce::StringArray names (const juce::StringArray& paths) const
    {
        juce::StringArray result;
        for (const auto& path : paths)
            result.add (juce::File (path).isAChildOf (user) ? juce::File (path).getRelativePathFrom (user)
                                                            : "factory/" + juce::File (path).getRelativePathFrom (factory));
        return result;
    }

    juce::File factory = IrLibrary::factoryFolder();
    juce::File user = IrLibrary::userFolder ("Bass IRs");
};

juce::String stateText (AmpProcessor& processor, const juce::Identifier& key)
{
    return processor.parameters().state.getProperty (key).toString();
}

// The rendered cabinet a synthesis job would bring back.
CabRender renderedCabinet()
{
    return { std::make_shared<juce::MemoryBlock> (irBytes (7)), nullptr };
}
} // namespace

TEST (ChannelCabinet, fileModeListsTheSetListsFactoryFilesThenTheUsersUsableFiles)
{
    IrFolders folders;
    ChannelRig rig (editions::quorvaleBass(), fileModeLineup(), {});
    auto& model = rig.model;
    model.reloadIrList();

    EXPECT_EQ (folders.names (model.irFiles), (juce::StringArray { "factory/IRs/Bass/01-4x10-Classic.wav", "factory/IRs/Bass/2-box.wav", "factory/IRs/Bass/10-wall.wav",
                                                                   "A1.wav", "b9.wav", "b10.wav", "deep/c.aif" }));
    EXPECT_EQ (model.factoryCount, 3);
    EXPECT_EQ (model.irFile (0), "Bass/01-4x10-Classic.wav");
    EXPECT_EQ (model.irFile (2), "Bass/10-wall.wav");
    EXPECT_EQ (model.irFile (3), "");
    EXPECT_EQ (model.irFile (-1), "");

    // Drawn mode lists nothing.
    channels::Channels drawn (rig.processor, quor::lineup());
    drawn.irFiles = model.irFiles;
    drawn.factoryCount = 3;
    drawn.reloadIrList();
    EXPECT_TRUE (drawn.irFiles.isEmpty());
    EXPECT_EQ (drawn.factoryCount, 0);
}

TEST (ChannelCabinet, fileModeStartsOnTheLineupsDefaultFactoryFileElseTheFirstEntry)
{
    const struct
    {
        const char* name;
        juce::StringArray setList;
        const char* loaded; // "cab_ir_name" afterwards
    } cases[] {
        { "the default listed", { "IRs/Bass/10-wall.wav", "IRs/Bass/01-4x10-Classic.wav" }, "01-4x10-Classic" },
        { "the default not listed", { "IRs/Bass/10-wall.wav", "IRs/Bass/2-box.wav" }, "2-box" },
        { "no factory files", juce::StringArray {}, "A1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        IrFolders folders (c.setList);
        ChannelRig rig (editions::quorvaleBass(), fileModeLineup(), {});
        auto& model = rig.model;
        model.reloadIrList();

        // The processor took a user file of its own when it was made; the state forgets it.
        for (const auto* key : { &savedstate::userIrKey, &savedstate::irNameKey, &savedstate::irFromKey })
            rig.processor.parameters().state.removeProperty (*key, nullptr);
        ASSERT_EQ (model.irIndex(), -1);
        model.syncCabinet();
        EXPECT_EQ (model.userIrName(), c.loaded);
        const auto index = model.irIndex();
        ASSERT_GE (index, 0);
        EXPECT_EQ (juce::File (model.irFiles[index]).getFileNameWithoutExtension(), c.loaded);
        EXPECT_FALSE (model.irOutOfStep());

        // In step: a second sync changes nothing.
        const auto before = rig.processor.parameters().copyState();
        model.syncCabinet();
        EXPECT_TRUE (rig.processor.parameters().state.isEquivalentTo (before));
    }

    // An empty list loads nothing.
    IrFolders folders (juce::StringArray {});
    folders.user.deleteRecursively();
    ChannelRig rig (editions::quorvaleBass(), fileModeLineup(), {});
    rig.model.reloadIrList();
    ASSERT_TRUE (rig.model.irFiles.isEmpty());
    rig.model.syncCabinet();
    EXPECT_EQ (stateText (rig.processor, savedstate::userIrKey), "");
}

TEST (ChannelCabinet, aUserFileRenamedOnDiskIsFoundByItsKeyAndOnlyItsNamesFollow)
{
    IrFolders folders;
    ChannelRig rig (editions::quorvaleBass(), fileModeLineup(), {});
    auto& processor = rig.processor;
    auto& model = rig.model;

    ASSERT_TRUE (processor.loadUserIrFile (folders.user.getChildFile ("A1.wav")));
    const auto key = stateText (processor, savedstate::userIrKey);
    model.reloadIrList();

    // Found by name; only its own key is read, to see that its content is the same.
    EXPECT_EQ (model.irIndex(), 3);
    EXPECT_FALSE (model.irOutOfStep());
    ASSERT_EQ (model.irKeys.size(), static_cast<size_t> (model.irFiles.size()));
    for (size_t i = 0; i < model.irKeys.size(); ++i)
        EXPECT_EQ (model.irKeys[i].has_value(), i == 3) << i;

    ASSERT_TRUE (folders.user.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (folders.user.getChildFile ("A1.wav").moveFileTo (folders.user.getChildFile ("sub/Z1.wav")));
    model.reloadIrList();
    const int moved = model.irFiles.indexOf (folders.user.getChildFile ("sub/Z1.wav").getFullPathName());
    ASSERT_GE (moved, 0);
    EXPECT_EQ (model.irIndex(), moved);
    EXPECT_TRUE (model.irOutOfStep());

    model.syncCabinet();
    EXPECT_EQ (stateText (processor, savedstate::irNameKey), "Z1");
    EXPECT_EQ (stateText (processor, savedstate::irFromKey), "sub/Z1.wav");
    EXPECT_EQ (stateText (processor, savedstate::userIrKey), key);
    EXPECT_FALSE (model.irOutOfStep());

    // The same name with new content: loaded again, and the cached key follows.
    writeIr (folders.user.getChildFile ("sub/Z1.wav"), 99);
    model.reloadIrList();
    EXPECT_TRUE (model.irOutOfStep());
    model.syncCabinet();
    const auto newKey = stateText (processor, savedstate::userIrKey);
    EXPECT_NE (newKey, key);
    EXPECT_EQ (model.irKeys[static_cast<size_t> (moved)], std::optional<juce::String> (newKey));
    EXPECT_FALSE (model.irOutOfStep());
}

TEST (ChannelCabinet, theCurrentSlotComesFromTheNodeOrTheChannelAndIsClamped)
{
    auto noSlots = quor::lineup();
    noSlots.cabinetSlots.clear();

    const struct
    {
        const char* name;
        const channels::Lineup& lineup;
        juce::var stored; // "cabinet_slot"; void: none
        int active;
        int slot;
    } cases[] {
        { "C's CLEAN without a slot", fathomel::lineup(), {}, 0, 6 },
        { "C's DIRT without a slot", fathomel::lineup(), {}, 1, 0 },
        { "a stored slot", fathomel::lineup(), 4, 0, 4 },
        { "past the last slot", fathomel::lineup(), 15, 0, 11 },
        { "below the first", fathomel::lineup(), -2, 0, 0 },
        { "beyond the int range", fathomel::lineup(), 1.0e12, 0, 11 },
        { "the lowest int as text", fathomel::lineup(), "-2147483648", 0, 0 },
        { "no slots", noSlots, 5, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChannelRig rig (editions::marluneBass(), c.lineup, {});
        auto node = rig.model.lineupNode();
        node.setProperty (channels::keys::active, c.active, nullptr);
        if (! c.stored.isVoid())
            node.setProperty (channels::keys::cabinetSlot, c.stored, nullptr);
        EXPECT_EQ (rig.model.currentCabinet(), c.slot);
    }

    // Selecting clamps too.
    ChannelRig rig (editions::marluneBass(), fathomel::lineup(), {});
    rig.model.selectCabinet (15);
    EXPECT_EQ (rig.model.lineupNode().getProperty (channels::keys::cabinetSlot), juce::var (11));
    rig.model.selectCabinet (-1);
    EXPECT_EQ (rig.model.lineupNode().getProperty (channels::keys::cabinetSlot), juce::var (0));
}

TEST (ChannelCabinet, aSlotsTextIsItsCatalogCabinetItsStoredTextOrItsOwnDescription)
{
    const auto& featured = device::Cabinets::featured (1);
    ASSERT_EQ (featured.size(), 12u);
    const auto box = featured[0].state.box;

    auto lineup = quor::lineup();
    lineup.cabinetSlots = {
        { std::nullopt, true, std::nullopt, "rock-09-6x10-wall" },
        { juce::String (box), false, "md421", std::nullopt },
        { juce::String (box), true, std::nullopt, std::nullopt },
        { std::nullopt, true, std::nullopt, "nope" },
        { std::nullopt, true, std::nullopt, "top12-01-4x12-selfish-gene" },
    };
    ChannelRig rig (editions::quorvaleBass(), lineup, {});
    auto& model = rig.model;

    EXPECT_EQ (model.cabinetText (0), cabir::State::toTomlText (featured[1].state));
    EXPECT_EQ (model.cabinetText (3), "");
    ASSERT_FALSE (device::Cabinets::featured (2).empty());
    EXPECT_EQ (model.cabinetText (4), cabir::State::toTomlText (device::Cabinets::featured (2)[0].state));
    EXPECT_EQ (model.cabinetText (5), "");
    EXPECT_EQ (model.cabinetText (-1), "");

    // A second microphone on axis at 0.3 m, a third of the mix.
    const auto withMic = cabir::State::readToml (model.cabinetText (1).toStdString());
    ASSERT_TRUE (withMic.has_value());
    EXPECT_EQ (withMic->box, box);
    EXPECT_FALSE (withMic->horn);
    EXPECT_EQ (withMic->micB, (cabir::State::Mic { true, "md421", 0.0, 0.0, 0.3, 0.0 }));
    EXPECT_EQ (withMic->blend, 0.35);
    auto expected = cabir::State::fromText ("").state;
    expected.box = box;
    expected.horn = false;
    expected.micB = withMic->micB;
    expected.blend = 0.35;
    EXPECT_EQ (*withMic, expected);

    const auto plain = cabir::State::readToml (model.cabinetText (2).toStdString());
    ASSERT_TRUE (plain.has_value());
    EXPECT_FALSE (plain->micB.on);
    EXPECT_EQ (plain->blend, 0.5);

    // A valid text stored on the node stands for the slot; another is ignored.
    const auto stored = cabir::State::toTomlText (featured[5].state);
    model.lineupNode().setProperty (channels::cabinetSlotId (2), stored, nullptr);
    model.lineupNode().setProperty (channels::cabinetSlotId (1), "box = ", nullptr);
    model.lineupNode().setProperty (channels::cabinetSlotId (0), stored, nullptr);
    EXPECT_EQ (model.cabinetText (2), stored);
    EXPECT_EQ (model.cabinetText (1), cabir::State::toTomlText (expected));
    EXPECT_EQ (model.cabinetText (0), cabir::State::toTomlText (featured[1].state));
}

TEST (ChannelCabinet, aDrawnCabinetIsRequestedOnlyWhenItIsNotTheOneInUseOrOnItsWay)
{
    for (const auto& edition : consoleEditions())
    {
        SCOPED_TRACE (edition.name);
        ChannelRig rig (edition.product, edition.lineup, {});
        auto& processor = rig.processor;
        auto& model = rig.model;
        auto requests = [&] { return processor.requestedCabGeneration(); };
        const auto start = requests();
        const auto first = model.cabinetText (model.currentCabinet());

        // Nothing in use: the current slot is requested once, and stands while it is on its way.
        model.syncCabinet();
        EXPECT_EQ (requests(), start + 1);
        EXPECT_EQ (model.drawnCabinetText(), first);
        model.syncCabinet();
        model.requestCabinet (first);
        EXPECT_EQ (requests(), start + 1);

        // Chosen on purpose, a slot is requested every time.
        model.selectCabinet (3);
        model.selectCabinet (3);
        EXPECT_EQ (requests(), start + 3);
        model.syncCabinet();
        EXPECT_EQ (requests(), start + 3);

        // Adopted: the state names it, and asking for it again requests nothing.
        const auto third = model.cabinetText (3);
        processor.deliverCabSynth (requests(), cabir::State::fromText (third.toRawUTF8()).state, renderedCabinet(), false);
        ASSERT_EQ (stateText (processor, savedstate::irFromKey), third);
        EXPECT_EQ (model.drawnCabinetText(), third);
        EXPECT_TRUE (model.requestedText.isEmpty());
        model.syncCabinet();
        model.requestCabinet (third);
        model.requestCabinet ("not a cabinet");
        EXPECT_EQ (requests(), start + 3);

        // A preview plays without touching the state or the request in flight.
        const auto before = processor.parameters().copyState();
        model.previewCabinet (5);
        model.previewCabinet (40);
        EXPECT_EQ (requests(), start + 4);
        EXPECT_TRUE (processor.parameters().state.isEquivalentTo (before));
        EXPECT_TRUE (model.requestedText.isEmpty());

        model.requestCabinet (model.cabinetText (5));
        EXPECT_EQ (requests(), start + 5);
        EXPECT_EQ (model.requestedText, model.cabinetText (5));
        EXPECT_EQ (model.requestedFrom, third);
    }
}

TEST (ChannelCabinet, theCabinetSwitchIsWrittenOnlyWhenItMoves)
{
    ChannelRig rig (editions::quorvaleBass(), quor::lineup(), {});
    auto& model = rig.model;
    ASSERT_TRUE (model.isCabOn());

    ChangeCounter counter (rig.processor);
    model.setCabOn (true);
    EXPECT_TRUE (counter.changed.isEmpty());
    model.setCabOn (false);
    model.setCabOn (false);
    EXPECT_FALSE (model.isCabOn());
    EXPECT_EQ (counter.changed, juce::StringArray { "cab_on" });
}
