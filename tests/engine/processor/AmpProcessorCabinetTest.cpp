#include "TempHome.h"
#include "TestProcessors.h"
#include "TestProducts.h"
#include "../cabir/IrFileBytes.h"
#include "cabir/Cabinets.h"
#include "cabir/IrLibrary.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/SavedState.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kestruneamp;
using kestrune::testing::runTimerStep;
using kestrune::testing::setParameter;

namespace
{
// A processor of its own edition in a home of its own, with the timer run by the test.
struct Cabinet
{
    explicit Cabinet (std::int32_t chainKind = 1) : product (kestrune::testing::freshProduct ("Cabinet", chainKind)) {}

    juce::File userFolder() const { return device::IrLibrary::userFolder (product.chainKind == 1 ? "Bass IRs" : "IRs"); }

    juce::File write (const juce::String& relative, const juce::MemoryBlock& bytes) const
    {
        auto file = userFolder().getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    std::unique_ptr<AmpProcessor> make() const
    {
        auto processor = std::make_unique<AmpProcessor> (product);
        processor->stopTimer();
        return processor;
    }

    // The state of a processor whose cabinet is the user's file "mine.wav" with these bytes, saved
    // on a machine that then loses the file.
    juce::MemoryBlock savedWithUserFileGone (const juce::MemoryBlock& bytes) const
    {
        const auto file = write ("mine.wav", bytes);
        juce::MemoryBlock blob;
        {
            auto processor = make();
            EXPECT_TRUE (processor->loadUserIrFile (file));
            processor->getStateInformation (blob);
        }
        file.deleteFile();
        return blob;
    }

    kestrune::testing::ScopedTempHome home;
    const Product& product;
};

juce::MemoryBlock responseFile (int length = 200, double rate = 44100.0)
{
    return kestrune::testing::wavBytes (kestrune::testing::decay (length), { 24, false, 2, rate });
}

std::size_t storedLength (AmpProcessor& processor)
{
    const std::lock_guard<std::mutex> guard (processor.renderChain().cabinet().lock);
    return processor.renderChain().cabinet().storedResponse().size();
}
} // namespace

TEST (CabinetChoice, aUserFileBecomesTheChoiceAndIsEmbeddedOnce)
{
    Cabinet cabinet;
    const auto bytes = responseFile();
    const auto file = cabinet.write ("sub/kick.wav", bytes);
    auto processor = cabinet.make();

    ASSERT_TRUE (processor->loadUserIrFile (file));
    const auto key = processor->parameters().state.getProperty (savedstate::userIrKey).toString();
    EXPECT_EQ (key, EmbeddedIrs::keyOf (bytes));
    EXPECT_EQ (processor->parameters().state.getProperty (savedstate::irNameKey).toString(), "kick");
    EXPECT_EQ (processor->parameters().state.getProperty (savedstate::irFromKey).toString(), "sub/kick.wav");

    ASSERT_TRUE (processor->loadUserIrFile (file));
    EXPECT_EQ (processor->parameters().state.getProperty (savedstate::userIrKey).toString(), key);
    EXPECT_EQ (processor->embeddedIrs().size(), 1u);

    const auto choice = processor->currentCabIr();
    ASSERT_NE (choice.embedded, nullptr);
    EXPECT_EQ (*choice.embedded, bytes);
    EXPECT_EQ (choice.name, "kick");
}

TEST (CabinetChoice, aRefusedUserFileChangesNothing)
{
    Cabinet cabinet;
    auto processor = cabinet.make();
    const auto before = processor->parameters().state.createCopy();

    // 8 MiB exactly is the largest file taken: a 32-bit response at 768 kHz, padded with a chunk.
    const auto largest = [] (std::size_t size) {
        const auto body = kestrune::testing::wavBytes (std::vector<float> (1000000, 0.1f), { 32, false, 1, 768000.0 });
        const auto pad = size - body.getSize() - 8;
        return kestrune::testing::wavBytes (std::vector<float> (1000000, 0.1f), { 32, false, 1, 768000.0 }, "junk",
                                            juce::MemoryBlock (pad, true));
    };
    ASSERT_EQ (largest (8388608).getSize(), 8388608u);

    struct Case
    {
        const char* what;
        juce::File file;
    };
    const Case cases[] = {
        { "not audio", cabinet.write ("text.wav", juce::MemoryBlock ("hello", 5)) },
        { "two bytes above 8 MiB", cabinet.write ("large.wav", largest (8388610)) },
        { "a folder", cabinet.userFolder() },
        { "nothing there", cabinet.userFolder().getChildFile ("missing.wav") },
        { "no path", juce::File() },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (processor->loadUserIrFile (c.file)) << c.what;
        EXPECT_TRUE (processor->parameters().state.isEquivalentTo (before)) << c.what;
        EXPECT_EQ (processor->embeddedIrs().size(), 0u) << c.what;
    }
    EXPECT_TRUE (processor->loadUserIrFile (cabinet.write ("largest.wav", largest (8388608))));
}

TEST (CabinetChoice, aGuitarChainEditionKeepsItsFilesInIRs)
{
    Cabinet cabinet (2);
    auto processor = cabinet.make();
    const auto file = cabinet.write ("a.wav", responseFile());
    ASSERT_TRUE (processor->loadUserIrFile (file));
    EXPECT_EQ (file.getParentDirectory().getFileName(), "IRs");
    EXPECT_EQ (processor->parameters().state.getProperty (savedstate::irFromKey).toString(), "a.wav");
}

TEST (CabinetChoice, anEmbeddedResponseSurvivesSaveAndRestoreByteForByte)
{
    Cabinet cabinet;
    const auto bytes = responseFile (333, 96000.0);
    const auto blob = cabinet.savedWithUserFileGone (bytes); // the other machine does not have the file

    auto other = cabinet.make();
    other->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    const auto choice = other->currentCabIr();
    ASSERT_NE (choice.embedded, nullptr);
    EXPECT_EQ (*choice.embedded, bytes);
    EXPECT_EQ (choice.name, "mine");

    other->prepareToPlay (48000.0, 256);
    EXPECT_EQ (other->publishedCabIrName(), "user:" + EmbeddedIrs::keyOf (bytes));
    ASSERT_NE (other->publishedCabIr(), nullptr);
    EXPECT_EQ (*other->publishedCabIr(), bytes);
    EXPECT_EQ (storedLength (*other), 333u);
}

TEST (CabinetChoice, aRestoreBringsTheEmbeddedResponseBackBeforeItLooksForTheUsersFiles)
{
    Cabinet cabinet;
    const auto bytes = responseFile (333, 96000.0);
    const auto blob = cabinet.savedWithUserFileGone (bytes);
    cabinet.write ("another.wav", responseFile (120)); // the other machine has a usable file of its own

    auto other = cabinet.make();
    ASSERT_EQ (other->currentCabIr().name, "another"); // a new processor takes the user's file
    other->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    const auto choice = other->currentCabIr();
    ASSERT_NE (choice.embedded, nullptr);
    EXPECT_EQ (*choice.embedded, bytes);
    EXPECT_EQ (choice.userKey, EmbeddedIrs::keyOf (bytes));
    EXPECT_EQ (choice.name, "mine");
    EXPECT_EQ (choice.from, "mine.wav");
}

TEST (CabinetChoice, aMissingResponseComesBackFromTheStatesOwnFileElseTheFirstUsableOne)
{
    Cabinet cabinet;
    cabinet.write ("A/0-broken.wav", juce::MemoryBlock ("broken", 6));
    const auto first = cabinet.write ("A/first.wav", responseFile (100));
    const auto own = cabinet.write ("own.wav", responseFile (120));
    const auto outside = cabinet.userFolder().getParentDirectory().getChildFile ("outside.wav");
    outside.replaceWithData (responseFile (140).getData(), responseFile (140).getSize());
    auto processor = cabinet.make();

    struct Case
    {
        const char* what;
        juce::String from;
        juce::File expected;
    };
    const Case cases[] = {
        { "its own file", "own.wav", own },
        { "a parent step is refused", "../outside.wav", first },
        { "a hidden parent step too", "A/../../outside.wav", first },
        { "an absolute path is refused", outside.getFullPathName(), first },
        { "a file that is gone", "gone.wav", first },
        { "a drawn cabinet's description", "box = \"4x10-classic\"\n", first },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree state (savedstate::stateType);
        state.setProperty (savedstate::userIrKey, "0000000000000000-1", nullptr);
        state.setProperty (savedstate::irFromKey, c.from, nullptr);
        processor->restoreCabIrSelection (state);

        EXPECT_EQ (state.getProperty (savedstate::irNameKey).toString(), c.expected.getFileNameWithoutExtension()) << c.what;
        EXPECT_EQ (state.getProperty (savedstate::userIrKey).toString(), EmbeddedIrs::keyOf ([&] {
                       juce::MemoryBlock data;
                       c.expected.loadFileAsData (data);
                       return data;
                   }()))
            << c.what;
    }

    // Every state of a workspace is restored; a choice still embedded is left alone.
    juce::ValueTree workspace ("workspace"), live (savedstate::stateType), slot (savedstate::stateType), kept (savedstate::stateType);
    live.setProperty (savedstate::userIrKey, "1111111111111111-1", nullptr);
    slot.setProperty (savedstate::userIrKey, "2222222222222222-2", nullptr);
    kept.setProperty (savedstate::userIrKey, processor->embeddedIrs().add (juce::MemoryBlock ("kept", 4)), nullptr);
    workspace.appendChild (live, nullptr);
    workspace.appendChild (slot, nullptr);
    workspace.appendChild (kept, nullptr);
    processor->restoreCabIrSelection (workspace);
    EXPECT_EQ (live.getProperty (savedstate::irFromKey).toString(), "A/first.wav");
    EXPECT_EQ (slot.getProperty (savedstate::irFromKey).toString(), "A/first.wav");
    EXPECT_FALSE (kept.hasProperty (savedstate::irFromKey));
}

TEST (CabinetSync, withoutAUserFileTheBassCabinetPlaysASilentResponse)
{
    Cabinet cabinet;
    auto processor = cabinet.make();
    processor->prepareToPlay (48000.0, 256);

    EXPECT_EQ (processor->publishedCabIrName(), "factory:29");
    EXPECT_EQ (processor->publishedCabIr(), nullptr);
    EXPECT_EQ (processor->publishedCabIrGeneration(), 1);
    EXPECT_EQ (storedLength (*processor), 1u);

    // A user file becomes the cabinet on the next tick, and is published once.
    ASSERT_TRUE (processor->loadUserIrFile (cabinet.write ("k.wav", responseFile (400))));
    runTimerStep (*processor);
    runTimerStep (*processor);
    EXPECT_EQ (processor->publishedCabIrGeneration(), 2);
    EXPECT_EQ (storedLength (*processor), 400u);
    {
        const std::lock_guard<std::mutex> guard (processor->renderChain().cabinet().lock);
        EXPECT_EQ (processor->renderChain().cabinet().storedRate(), 44100.0);
    }

    // A new rate forgets the stored response; the reload stages the same choice again.
    processor->prepareToPlay (96000.0, 256);
    EXPECT_EQ (storedLength (*processor), 400u);
    EXPECT_EQ (processor->publishedCabIrGeneration(), 2);
}

TEST (CabinetSync, aHostPreparingOnItsOwnThreadGetsTheCabinetStagedThere)
{
    Cabinet cabinet;
    const auto file = cabinet.write ("k.wav", responseFile (250));
    auto processor = cabinet.make();
    processor->prepareToPlay (48000.0, 256);
    ASSERT_EQ (storedLength (*processor), 250u);

    std::thread host ([&] { processor->prepareToPlay (44100.0, 128); });
    host.join();
    EXPECT_EQ (storedLength (*processor), 250u);
}

TEST (CabinetSync, theBassChainOnlyInvertsItsResponse)
{
    Cabinet cabinet;
    auto processor = cabinet.make();
    processor->prepareToPlay (48000.0, 256);

    for (const auto* id : { "cab_trim_on", "cab_hpf_on", "cab_lpf_on", "cab_phase" })
        setParameter (*processor, id, 1.0f);
    runTimerStep (*processor);

    const std::lock_guard<std::mutex> guard (processor->renderChain().cabinet().lock);
    const auto& shaping = processor->renderChain().cabinet().irShaping();
    EXPECT_FALSE (shaping.trimOn || shaping.highPassOn || shaping.lowPassOn);
    EXPECT_TRUE (shaping.invert);
}

TEST (CabinetSync, aNamePublishedByTheSelectionIsNotPublishedAgain)
{
    Cabinet cabinet;
    auto processor = cabinet.make();
    const int generation = processor->publishedCabIrGeneration();
    processor->publishCabIr (nullptr, "factory:3", nullptr);
    processor->publishCabIr (nullptr, "factory:3", nullptr);
    EXPECT_EQ (processor->publishedCabIrGeneration(), generation + 1);

    processor->cabPreviewPublished(); // as a live preview leaves it
    processor->publishCabIr (nullptr, "factory:3", nullptr);
    EXPECT_EQ (processor->publishedCabIrGeneration(), generation + 2);
}

TEST (CabinetChoice, theFaceplateEditionsDefaultCabinetIsTheFirstFeaturedBassCabinetAsText)
{
    const auto& featured = device::Cabinets::featured (1);
    ASSERT_FALSE (featured.empty());

    const auto text = defaultAmpCabinet();
    EXPECT_EQ (text, cabir::State::toTomlText (featured.front().state));
    EXPECT_TRUE (text.startsWith ("cabir = 1\nbox = \"8x10-classic\"\n")) << text;
    EXPECT_TRUE (cabir::State::fromText (text.toRawUTF8()).ok);
}
