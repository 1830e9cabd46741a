#include "capture/DeviceLibrary.h"
#include "platform/MakerFolders.h"

#include "RigPackWriter.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <map>

using kestruneamp::device::DeviceLibrary;
using namespace kestrune::testing;

namespace
{
class DeviceLibraryTest : public ::testing::Test
{
protected:
    ScopedTempHome home;
    const juce::String product { "Test Bass" };

    std::filesystem::path factory() const { return home.machineData() / "Vashtrel" / "Factory"; }
    std::filesystem::path devices() const { return home.dataHome() / "Vashtrel" / "Test Bass" / "Devices"; }

    void writeSetList (const std::string& text) const { writeFile (factory() / "sets" / "Test Bass.txt", text); }

    static std::map<std::string, DeviceLibrary::Pack> byName (const juce::Array<DeviceLibrary::Pack>& list)
    {
        std::map<std::string, DeviceLibrary::Pack> named;
        for (const auto& pack : list)
            named.emplace (pack.displayName().toStdString(), pack);
        return named;
    }

    static std::vector<std::string> namesOf (const juce::Array<DeviceLibrary::Pack>& list)
    {
        std::vector<std::string> names;
        for (const auto& pack : list)
            names.push_back (pack.displayName().toStdString());
        return names;
    }

    juce::Array<DeviceLibrary::Pack> scanAll (bool resolve = true) const
    {
        return DeviceLibrary::scan (product, DeviceLibrary::unspecified, resolve);
    }
};
} // namespace

TEST_F (DeviceLibraryTest, findsRigFoldersZippedPacksAndCapturesAndIgnoresEverythingElse)
{
    const auto d = devices();
    writeRigFolder (d, "Alpha", rigTemplate ({ .rigId = " alpha ", .name = " Alpha Rig ", .family = " fam ", .toneType = "crunch" }));
    writeRigZip (d, "Beta.v2.kestrunerig.zip", rigTemplate ({ .rigId = "beta", .name = "Beta Rig", .slot = "pedal" }));
    writeRigZip (d, "GAMMA.KESTRUNERIG.ZIP", rigTemplate ({ .rigId = "gamma" }));
    writeRigFolder (d, ".dotted", rigTemplate ({ .name = "Dotted Rig" }));
    writeCapture (d, "Eps.NAM", nlohmann::json::object());
    writeFile (d / "notes.txt", "not a device");
    writeFile (d / "broken.kestrunerig.zip", "not a zip archive");

    // Only a folder, whatever its name says: descended into.
    writeCapture (d / "Delta.kestrunerig.zip", "inside.nam", nlohmann::json::object());

    // A rig folder the reader refuses is left out and not descended into.
    auto refused = rigTemplate ({ .name = "Refused" });
    refused["format"] = "KestruneRig";
    writeRigFolder (d, "Refused", refused);
    writeCapture (d / "Refused", "hidden-capture.nam", nlohmann::json::object());

    auto headerOnly = rigTemplate ({ .name = "Header" });
    headerOnly.erase ("chain");
    writeRigFolder (d, "HeaderOnly", headerOnly.dump(), {});
    auto noUnits = rigTemplate ({ .name = "Empty" });
    noUnits["chain"] = nlohmann::json::array();
    writeRigFolder (d, "NoUnits", noUnits.dump(), {});

    // "rig.json" found ignoring case; a "rig.json" that is a folder makes no rig folder.
    writeRigFolder (d, "Upper", rigTemplate ({ .name = "Upper Rig" }).dump(), {});
    std::filesystem::rename (d / "Upper" / "rig.json", d / "Upper" / "RIG.JSON");
    std::filesystem::create_directories (d / "Plain" / "rig.json");
    writeCapture (d / "Plain", "plain.nam", nlohmann::json::object());

    // A zip whose "rig.json" is not at its root.
    writeRigZip (d, "Nested.kestrunerig.zip", PackFiles { { "inner/rig.json", rigTemplate ({ .name = "Nested" }).dump() } });

    const auto named = byName (scanAll());
    std::vector<std::string> names;
    for (const auto& [name, pack] : named)
        names.push_back (name);
    EXPECT_EQ (names, (std::vector<std::string> { "Alpha", "Beta", "Dotted Rig", "Eps", "GAMMA", "Upper", "inside", "plain" }));

    const auto& alpha = named.at ("Alpha");
    EXPECT_EQ (alpha.alias, "Alpha Rig");
    EXPECT_EQ (alpha.id, "alpha");
    EXPECT_EQ (alpha.family, "fam");
    EXPECT_EQ (alpha.toneType, DeviceLibrary::crunch);
    EXPECT_EQ (alpha.slot, DeviceLibrary::amp);
    EXPECT_FALSE (alpha.zipped || alpha.singleFile || alpha.factory);
    EXPECT_EQ (alpha.file.getFileName(), "Alpha");
    EXPECT_GT (alpha.modified, 0);
    EXPECT_TRUE (alpha.folderPath.isEmpty());
    ASSERT_EQ (alpha.rig.chain.size(), 1u);
    EXPECT_EQ (alpha.rig.chain[0].captures.files[0].file, "a.nam");

    const auto& beta = named.at ("Beta");
    EXPECT_TRUE (beta.zipped);
    EXPECT_EQ (beta.slot, DeviceLibrary::pedal);
    EXPECT_TRUE (named.at ("GAMMA").zipped);
    EXPECT_EQ (named.at ("Dotted Rig").name, "Dotted Rig");
    EXPECT_TRUE (named.at ("Eps").singleFile);
    EXPECT_EQ (named.at ("inside").folderPath, juce::StringArray ("Delta.kestrunerig.zip"));
    EXPECT_EQ (named.at ("plain").folderPath, juce::StringArray ("Plain"));
}

TEST_F (DeviceLibraryTest, theFactoryFolderListsOnlyWhatTheSetListNames)
{
    writeRigFolder (factory(), "Alpha", rigTemplate ({ .rigId = "alpha" }));
    writeRigZip (factory(), "Beta.kestrunerig.zip", rigTemplate ({ .rigId = "beta" }));
    writeCapture (factory(), "c.nam", nlohmann::json::object());
    writeCapture (factory(), "d.nam", nlohmann::json::object());
    writeCapture (factory() / "Sub", "e.nam", nlohmann::json::object());

    EXPECT_TRUE (scanAll().isEmpty()); // no set list: no factory devices

    writeSetList ("  Alpha \t\r\n#Beta.kestrunerig.zip\nC.nam\rSub\r\n\n d.nam\n");
    EXPECT_EQ (wendmark::platform::readSets (wendmark::platform::factoryFolder(), product),
               juce::StringArray ({ "Alpha", "C.nam", "Sub", "d.nam" }));

    const auto list = scanAll();
    EXPECT_EQ (namesOf (list), (std::vector<std::string> { "Alpha", "d" }));
    for (const auto& pack : list)
        EXPECT_TRUE (pack.factory);

    // Another product has a set list of its own.
    EXPECT_TRUE (DeviceLibrary::scan ("Other Bass", DeviceLibrary::unspecified, true).isEmpty());
}

TEST_F (DeviceLibraryTest, theUserFolderIsMadeInTheMakersDataFolder)
{
    EXPECT_FALSE (std::filesystem::exists (devices()));
    EXPECT_EQ (DeviceLibrary::userFolder (product).getFullPathName().toStdString(), devices().string());
    EXPECT_TRUE (std::filesystem::is_directory (devices()));
}

TEST_F (DeviceLibraryTest, userSubfoldersGiveFolderPathsDownToEightLevels)
{
    writeCapture (devices() / "Outer" / "Inner", "two.nam", nlohmann::json::object());

    auto deep = devices();
    for (int level = 1; level <= 9; ++level)
    {
        const auto number = std::to_string (level);
        deep /= std::string ("L").append (number);
        writeCapture (deep, std::string ("depth").append (number).append (".nam"), nlohmann::json::object());
    }

    const auto named = byName (scanAll());
    EXPECT_EQ (named.at ("two").folderPath, juce::StringArray ({ "Outer", "Inner" }));
    EXPECT_EQ (named.at ("depth8").folderPath.size(), 8);
    EXPECT_EQ (named.count ("depth9"), 0u);
}

TEST_F (DeviceLibraryTest, linksBackOntoTheFoldersBeingReadAreNotFollowed)
{
    writeCapture (devices(), "Only.nam", nlohmann::json::object());
    writeCapture (home.root() / "elsewhere", "Far.nam", nlohmann::json::object());
    std::filesystem::create_directories (devices() / "Sub");
    std::filesystem::create_directory_symlink (devices(), devices() / "loop");
    std::filesystem::create_directory_symlink (devices().parent_path(), devices() / "up");
    std::filesystem::create_directory_symlink ("..", devices() / "Sub" / "back");
    std::filesystem::create_directory_symlink (home.root() / "elsewhere", devices() / "shared"); // followed

    const auto list = scanAll();
    EXPECT_EQ (namesOf (list), (std::vector<std::string> { "Only", "Far" }));
    EXPECT_EQ (byName (list).at ("Far").folderPath, juce::StringArray ("shared"));
}

TEST_F (DeviceLibraryTest, slotFiltersKeepUnspecifiedDevicesAndOtherSlotsAreNeverListed)
{
    writeRigFolder (devices(), "Pedal", rigTemplate ({ .slot = "pedal" }));
    writeRigFolder (devices(), "Amp", rigTemplate ({ .slot = " AMP " }));
    writeRigFolder (devices(), "Any", rigTemplate ({ .slot = "" }));
    writeRigFolder (devices(), "Combo", rigTemplate ({ .slot = "amp+cab" }));
    writeCapture (devices(), "Preamp.nam", { { "gear_type", "PREAMP" } });
    writeCapture (devices(), "Stack.nam", { { "gear_type", "full rig" } });
    writeCapture (devices(), "Stomp.nam", { { "slot", "pedal" }, { "gear_type", "amp" } });
    writeCapture (devices(), "Blank.nam", { { "slot", "" }, { "gear_type", "pedal" } });

    const auto listed = [&] (DeviceLibrary::Slot slot) {
        auto names = namesOf (DeviceLibrary::scan (product, slot, true));
        std::sort (names.begin(), names.end());
        return names;
    };
    EXPECT_EQ (listed (DeviceLibrary::unspecified),
               (std::vector<std::string> { "Amp", "Any", "Blank", "Pedal", "Preamp", "Stomp" }));
    EXPECT_EQ (listed (DeviceLibrary::amp), (std::vector<std::string> { "Amp", "Any", "Preamp" }));
    EXPECT_EQ (listed (DeviceLibrary::pedal), (std::vector<std::string> { "Any", "Blank", "Pedal", "Stomp" }));
}

TEST_F (DeviceLibraryTest, duplicatesKeepTheFactoryDeviceThenTheNewerFileThenTheFirstName)
{
    const auto older = writeRigFolder (devices(), "Older", rigTemplate ({ .rigId = "dup" }));
    const auto newer = writeRigZip (devices(), "Newer.kestrunerig.zip", rigTemplate ({ .rigId = "dup" }));
    setModifiedMs (older, 1'700'000'000'250);
    setModifiedMs (newer, 1'700'000'000'750); // half a second apart

    auto list = scanAll();
    ASSERT_EQ (namesOf (list), (std::vector<std::string> { "Newer" }));
    EXPECT_EQ (list[0].modified, 1'700'000'000'750);

    setModifiedMs (older, 1'700'000'000'751);
    EXPECT_EQ (namesOf (scanAll()), (std::vector<std::string> { "Older" }));

    // Same time: the name that sorts first in byte order.
    setModifiedMs (older, 1'700'000'000'750);
    EXPECT_EQ (namesOf (scanAll()), (std::vector<std::string> { "Newer" }));

    writeRigFolder (factory(), "Shipped", rigTemplate ({ .rigId = "dup" }));
    setModifiedMs (factory() / "Shipped", 1'000);
    writeSetList ("Shipped\n");
    EXPECT_EQ (namesOf (scanAll()), (std::vector<std::string> { "Shipped" }));

    auto kept = namesOf (scanAll (false));
    std::sort (kept.begin(), kept.end());
    EXPECT_EQ (kept, (std::vector<std::string> { "Newer", "Older", "Shipped" }));

    // Single captures and rigs without identity are never duplicates.
    writeCapture (devices(), "One.nam", { { "gear_model", "Twin" } });
    writeCapture (devices(), "Two.nam", { { "gear_model", "Twin" } });
    writeRigFolder (devices(), "NoId1", rigTemplate ({}));
    writeRigFolder (devices(), "NoId2", rigTemplate ({}));
    for (const bool resolve : { true, false })
    {
        const auto names = namesOf (scanAll (resolve));
        EXPECT_EQ (std::count (names.begin(), names.end(), "Twin"), 2) << resolve;
        EXPECT_EQ (std::count (names.begin(), names.end(), "NoId1") + std::count (names.begin(), names.end(), "NoId2"), 2) << resolve;
    }
}

TEST_F (DeviceLibraryTest, singleCapturesTakeTheirPlateFromMetadata)
{
    writeCapture (devices(), "svt-capture.nam",
                  { { "gear_model", " SVT " }, { "alias", "  Big  " }, { "tone_type", " Crunch" }, { "slot", "" }, { "gear_type", "amp" }, { "device", " tube " }, { "loudness", -18.5 } });
    writeFile (devices() / "packed.vorm",
               vormBytes (R"({"gear_model":"Vorm Amp","alias":"VA","tone_type":"modern","slot":"pedal","year":1972})"));
    writeFile (devices() / "old.vorm", vormBytes ("", 1));
    writeFile (devices() / "garbage.nam", "not json at all");

    const auto named = byName (scanAll());

    const auto& svt = named.at (" SVT ");
    EXPECT_TRUE (svt.singleFile);
    EXPECT_FALSE (svt.zipped);
    EXPECT_EQ (svt.alias, "Big");
    EXPECT_EQ (svt.toneType, DeviceLibrary::crunch);
    EXPECT_EQ (svt.slot, DeviceLibrary::amp);
    EXPECT_EQ (svt.modified, 0);
    EXPECT_TRUE (svt.id.isEmpty() && svt.family.isEmpty());
    EXPECT_EQ (svt.rig.name, " SVT ");
    ASSERT_EQ (svt.rig.chain.size(), 1u);
    const auto& unit = svt.rig.chain[0];
    EXPECT_EQ (unit.kind, wendmark::rigplayer::RigUnit::nam);
    EXPECT_EQ (unit.tone_type, " Crunch");
    EXPECT_EQ (unit.circuit, " tube ");
    EXPECT_EQ (unit.captures.name, " SVT ");
    ASSERT_EQ (unit.captures.files.size(), 1u);
    EXPECT_EQ (unit.captures.files[0].file, "svt-capture.nam");
    EXPECT_TRUE (unit.captures.controls.empty());

    const auto& packed = named.at ("Vorm Amp");
    EXPECT_EQ (packed.alias, "VA");
    EXPECT_EQ (packed.toneType, DeviceLibrary::modern);
    EXPECT_EQ (packed.slot, DeviceLibrary::pedal);
    EXPECT_EQ (packed.rig.chain[0].captures.files[0].file, "packed.vorm");

    for (const char* plain : { "old", "garbage" })
    {
        const auto& pack = named.at (plain);
        EXPECT_TRUE (pack.alias.isEmpty()) << plain;
        EXPECT_EQ (pack.toneType, DeviceLibrary::clean) << plain;
        EXPECT_EQ (pack.slot, DeviceLibrary::unspecified) << plain;
    }
}

TEST_F (DeviceLibraryTest, theScanReturnsDevicesInMenuOrder)
{
    writeRigFolder (devices() / "Zeta", "In Folder", rigTemplate ({}));
    writeRigFolder (devices(), "User B", rigTemplate ({}));
    writeRigFolder (devices(), "User A", rigTemplate ({}));
    writeRigFolder (factory(), "Factory Z", rigTemplate ({}));
    writeRigFolder (factory(), "Factory Y", rigTemplate ({}));
    writeSetList ("Factory Z\nFactory Y\n");

    EXPECT_EQ (namesOf (scanAll()), (std::vector<std::string> { "Factory Y", "Factory Z", "User A", "User B", "In Folder" }));
}
