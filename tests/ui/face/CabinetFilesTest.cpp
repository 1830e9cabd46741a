#include "face/CabinetFiles.h"

#include "ChannelFixtures.h"
#include "cabir/IrLibrary.h"
#include "processor/SavedState.h"
#include "processor/SettingsStore.h"
#include "tables/ConsoleKeys.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using namespace kestrune::testing::channels;
using kestruneamp::face::CabinetFiles;

namespace
{
// Edition B in file mode with user impulse responses written for the test (any bytes: the list
// reads no audio), removed again at the end.
struct UserCabs
{
    explicit UserCabs (const juce::StringArray& names)
    {
        for (const auto& name : names)
            folder.getChildFile (name).replaceWithText ("RIFF " + name);
        rig.model.reloadIrList();
    }
    ~UserCabs()
    {
        folder.deleteRecursively();
        trash.deleteRecursively();
    }

    juce::StringArray listed() const
    {
        juce::StringArray names;
        for (const auto& path : rig.model.irFiles)
            names.add (juce::File (path).getFileName());
        return names;
    }

    ChannelRig rig { editions::quorvaleBass(), fileModeLineup(), devicesFor (fileModeLineup()) };
    juce::File folder = device::IrLibrary::userFolder ("Bass IRs");
    juce::File trash = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
    CabinetFiles files { rig.processor, rig.model };
};

juce::String settingOf (const Product& product, const juce::Identifier& key)
{
    return wendmark::appkit::SettingsStore::forProduct (product).get (key, "").toString();
}
} // namespace

TEST (CabinetFiles, saveSuggestsTheProductsNameAndTheStrippedEntryInTheLastFolderUsed)
{
    UserCabs cabs ({});
    const auto& product = cabs.rig.processor.getProduct();
    const juce::File entry ("/factory/IRs/Bass/11-red-giant.wav");
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (cabs.files.suggestedSaveFile (entry), documents.getChildFile (juce::String (product.name) + "-IR-red-giant.wav"));

    const auto chosen = cabs.folder.getChildFile ("saved/copy.wav");
    chosen.getParentDirectory().createDirectory();
    cabs.files.rememberFolder (chosen);
    EXPECT_EQ (settingOf (product, face::keys::cabFolder), chosen.getParentDirectory().getFullPathName());
    EXPECT_EQ (cabs.files.suggestedSaveFile (entry).getParentDirectory(), chosen.getParentDirectory());

    // A remembered folder that is gone falls back to the documents folder.
    chosen.getParentDirectory().deleteRecursively();
    EXPECT_EQ (cabs.files.chooserFolder(), documents);
}

TEST (CabinetFiles, aCopyReplacesTheTargetWholeOrNotAtAll)
{
    UserCabs cabs ({ "source.wav", "target.wav" });
    const auto source = cabs.folder.getChildFile ("source.wav");
    const auto target = cabs.folder.getChildFile ("target.wav");

    EXPECT_TRUE (CabinetFiles::copyOnto (source, source));
    EXPECT_EQ (source.loadFileAsString(), "RIFF source.wav");

    EXPECT_FALSE (CabinetFiles::copyOnto (cabs.folder.getChildFile ("vanished.wav"), target));
    EXPECT_EQ (target.loadFileAsString(), "RIFF target.wav");

    EXPECT_TRUE (CabinetFiles::copyOnto (source, target));
    EXPECT_EQ (target.loadFileAsString(), "RIFF source.wav");
    EXPECT_EQ (cabs.folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false).size(), 2);
    EXPECT_EQ (cabs.folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 2); // no temporary file left
}

TEST (CabinetFiles, aRenameKeepsTheExtensionAndTheChannelsAndStoredResponseFollow)
{
    const struct
    {
        const char* typed;
        bool renamed;
        const char* file; // the entry's name afterwards
    } cases[] { { "x.aiff", true, "x.wav" }, { "  new name ", true, "new name.wav" }, { "old", true, "old.wav" }, { ".wav", false, "old.wav" }, { "   ", false, "old.wav" }, { "other", false, "old.wav" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        UserCabs cabs ({ "old.wav", "other.wav" });
        auto state = cabs.rig.processor.parameters().state;
        state.setProperty (savedstate::userIrKey, "key", nullptr);
        state.setProperty (savedstate::irNameKey, "old", nullptr);
        auto node = cabs.rig.model.lineupNode();
        for (const auto* cabinet : { "old", "old", "other" })
            node.appendChild (juce::ValueTree (channels::keys::channel, { { channels::keys::cabinet, cabinet } }), nullptr);

        const auto old = cabs.folder.getChildFile ("old.wav");
        EXPECT_EQ (cabs.files.rename (old, c.typed), c.renamed);
        const auto name = juce::File (c.file).getFileNameWithoutExtension();
        EXPECT_TRUE (cabs.folder.getChildFile (c.file).existsAsFile());
        EXPECT_TRUE (cabs.listed().contains (c.file));
        EXPECT_EQ (node.getChild (0).getProperty (channels::keys::cabinet).toString(), name);
        EXPECT_EQ (node.getChild (1).getProperty (channels::keys::cabinet).toString(), name);
        EXPECT_EQ (node.getChild (2).getProperty (channels::keys::cabinet).toString(), "other");
        EXPECT_EQ (state.getProperty (savedstate::irNameKey).toString(), name);
        EXPECT_EQ (cabs.rig.processor.workspace().changeDepthNow(), 0);
    }
}

TEST (CabinetFiles, removeSendsAUserEntryToTheTrashAndRefusesEverythingElse)
{
    UserCabs cabs ({ "a.wav", "b.wav", "c.wav" });
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("outside.wav");
    outside.replaceWithText ("RIFF");
    EXPECT_EQ (cabs.files.remove (outside), -1);
    EXPECT_TRUE (outside.existsAsFile());
    outside.deleteFile();

    EXPECT_EQ (cabs.files.remove (cabs.folder.getChildFile ("b.wav")), 1);
    EXPECT_EQ (cabs.listed(), (juce::StringArray { "a.wav", "c.wav" }));
    EXPECT_TRUE (cabs.trash.getChildFile ("files/b.wav").existsAsFile());
    EXPECT_TRUE (cabs.trash.getChildFile ("info/b.wav.trashinfo").existsAsFile());

    // Gone already: nothing moves and the list stays.
    EXPECT_EQ (cabs.files.remove (cabs.folder.getChildFile ("b.wav")), -1);
    cabs.rig.model.factoryCount = 1; // a factory entry cannot be removed
    EXPECT_EQ (cabs.files.remove (cabs.folder.getChildFile ("a.wav")), -1);
    EXPECT_TRUE (cabs.folder.getChildFile ("a.wav").existsAsFile());
}
