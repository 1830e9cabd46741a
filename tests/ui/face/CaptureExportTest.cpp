#include "face/CaptureExport.h"

#include "RigPackWriter.h"
#include "capture/CaptureLoader.h"
#include "capture/Vorm.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestruneamp::face::captureClock;
using kestruneamp::face::captureToExport;
using kestruneamp::face::clockPart;
using wendmark::rigplayer::RigUnit;

namespace
{
// A neural unit on a dial "Gain" of the sweep, with one capture record per (file, setting, input).
RigUnit dialUnit (int sweep, const std::vector<std::tuple<std::string, std::string, double>>& records)
{
    RigUnit unit;
    unit.kind = RigUnit::nam;
    unit.blend.emplace_back();
    unit.blend.back().name = "Gain";
    unit.blend.back().sweep = sweep;
    for (const auto& [file, setting, inputDb] : records)
    {
        wendmark::rigplayer::CaptureFile record;
        record.file = file;
        record.settings["Gain"] = setting;
        record.input_db = inputDb;
        unit.captures.files.push_back (record);
    }
    return unit;
}

// A rig folder device whose unit names a plain and a packed capture.
struct FolderDevice
{
    explicit FolderDevice (const juce::String& name)
    {
        folder.createDirectory();
        const auto text = kestrune::testing::captureText();
        folder.getChildFile ("low.nam").replaceWithText (text);
        const auto packed = vorm::pack (text.data(), text.size(), {});
        folder.getChildFile ("high.vorm").replaceWithData (packed.data(), packed.size());
        pack.name = name;
        pack.file = folder;
        pack.rig.chain.push_back (dialUnit (300, { { "low.nam", "150", 0.0 }, { "high.vorm", "225", 0.0 } }));
    }
    ~FolderDevice() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("capture-export-device");
    device::DeviceLibrary::Pack pack;
};
} // namespace

TEST (CaptureExport, theClockPartNamesTheHourAndItsMinutes)
{
    const struct
    {
        double clock;
        const char* part;
    } cases[] { { 3.0, "-3h" }, { 3.5, "-3h30" }, { 12.0, "-12h" }, { 0.25, "-12h15" }, { 11.99, "-11h59" }, { 0.0, "" }, { -1.0, "" } };
    for (const auto& c : cases)
        EXPECT_EQ (clockPart (c.clock), c.part) << c.clock;
}

TEST (CaptureExport, theClockComesFromTheFirstRecordTakenAtZeroInputWithANumericDialSetting)
{
    const struct
    {
        const char* what;
        RigUnit unit;
        double clock;
    } cases[] {
        { "the middle of the sweep", dialUnit (300, { { "a.nam", "150", 0.0 } }), 12.0 },
        { "three quarters", dialUnit (300, { { "a.nam", "225", 0.0 } }), 2.5 },
        { "a record off 0 dB skipped", dialUnit (300, { { "a.nam", "0", 3.0 }, { "a.nam", "225", 0.0004 } }), 2.5 },
        { "only a non-zero input", dialUnit (300, { { "a.nam", "225", -6.0 } }), 0.0 },
        { "a word setting", dialUnit (300, { { "a.nam", "max", 0.0 } }), 0.0 },
        { "another file only", dialUnit (300, { { "b.nam", "225", 0.0 } }), 0.0 },
        { "no sweep", dialUnit (0, { { "a.nam", "225", 0.0 } }), 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (captureClock (c.unit, "a.nam"), c.clock, 1e-9) << c.what;
}

TEST (CaptureExport, theDialPositionChoosesTheCaptureOfThePairAndAPackedOneIsWrittenAsAModelFile)
{
    FolderDevice device ("Box");
    juce::Array<device::DeviceLibrary::Pack> devices { device.pack };

    const auto first = captureToExport (devices, 0, 0, 1, 0.5, "QuorvaleBass");
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->fileName, "QuorvaleBass-NamA2-low-12h.nam");
    EXPECT_EQ (first->data.toString(), juce::String (kestrune::testing::captureText()));

    // Past the middle the second: the packed capture, unpacked to text the model loader takes.
    for (const int selected : { 0, 5, -1 })
    {
        const auto second = captureToExport (devices, selected, 0, 1, 0.51, "QuorvaleBass");
        ASSERT_TRUE (second.has_value()) << selected;
        EXPECT_EQ (second->fileName, "QuorvaleBass-NamA2-high-2h30.nam");
        EXPECT_FALSE (vorm::isVorm (second->data.getData(), second->data.getSize()));
        wendmark::nam::detail::NetworkPair networks;
        wendmark::nam::detail::ModelTraits traits;
        EXPECT_EQ (wendmark::nam::detail::loadNetworks (second->data.getData(), second->data.getSize(), 1, networks, traits), 1);
    }
}

TEST (CaptureExport, nothingIsExportedWithoutADeviceADialARecordOrItsFile)
{
    FolderDevice device ("Box");
    auto noDial = device.pack;
    noDial.rig.chain.front().blend.clear();
    auto missingFile = device.pack;
    missingFile.rig.chain.front().captures.files.front().file = "gone.nam";

    EXPECT_FALSE (captureToExport ({}, 0, 0, 1, 0.0, "P").has_value());
    EXPECT_FALSE (captureToExport ({ noDial }, 0, 0, 1, 0.0, "P").has_value());
    EXPECT_FALSE (captureToExport ({ device.pack }, 0, 0, 7, 0.9, "P").has_value());
    EXPECT_FALSE (captureToExport ({ missingFile }, 0, 0, 1, 0.0, "P").has_value());
    device.folder.getChildFile ("high.vorm").replaceWithText ("VORM but no container");
    EXPECT_FALSE (captureToExport ({ device.pack }, 0, 0, 1, 1.0, "P").has_value());
}
