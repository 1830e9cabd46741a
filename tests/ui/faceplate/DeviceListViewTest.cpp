#include "faceplate/DeviceListView.h"

#include "ComponentImage.h"
#include "GoldenImage.h"
#include "MessageLoop.h"
#include "RigPackWriter.h"
#include "SyntheticInput.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kestruneamp;
using namespace kestrune::testing;
namespace fs = std::filesystem;

namespace
{
class DeviceListViewTest : public ::testing::Test
{
protected:
    ScopedTempHome home;

    fs::path factory() const { return home.machineData() / "Vashtrel" / "Factory"; }
    fs::path devices() const { return home.dataHome() / "Vashtrel" / "Test Bass" / "Devices"; }
    fs::path outside() const { return home.root() / "downloads"; }

    static juce::File file (const fs::path& p) { return juce::File (p.string()); }

    std::vector<std::string> rowNames (DeviceListView& view) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < view.rowCount(); ++i)
            names.push_back (view.row (i).pack.displayName().toStdString());
        return names;
    }
};
} // namespace

TEST_F (DeviceListViewTest, listsTheUsersDevicesOnlyAndDrawsTheirTags)
{
    writeRigFolder (factory(), "Factory Rig", rigTemplate ({ .rigId = "f", .name = "Factory Rig" }));
    writeFile (factory() / "sets" / "Test Bass.txt", "Factory Rig\n");
    writeRigFolder (devices(), "Amp Rig", rigTemplate ({ .rigId = "a", .name = "Amp Rig", .toneType = "crunch", .slot = "amp" }));
    writeRigZip (devices(), "Any Rig.kestrunerig.zip", rigTemplate ({ .rigId = "y", .name = "Any Rig", .toneType = "modern", .slot = "" }));
    writeCapture (devices(), "Plain.nam", { { "gear_model", "Plain Capture" } });

    DeviceListView view ("Test Bass", device::DeviceLibrary::unspecified);
    view.setSize (420, 140);
    EXPECT_EQ (rowNames (view), (std::vector<std::string> { "Amp Rig", "Any Rig", "Plain Capture" }));
    for (int i = 0; i < view.rowCount(); ++i)
        EXPECT_EQ (view.row (i).getBounds(), juce::Rectangle<int> (0, 26 * i, 420, 26));

    hover (view.row (1), { 100.0f, 10.0f });
    EXPECT_TRUE (matchesGoldenImage (paintComponent (view), juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("device-list-rows.png")));
}

TEST_F (DeviceListViewTest, anEmptyListShowsItsHintAndAnImportClearsAnEarlierRefusal)
{
    writeRigZip (factory(), "Shipped.kestrunerig.zip", rigTemplate ({ .rigId = "s" }));
    writeFile (factory() / "sets" / "Test Bass.txt", "Shipped.kestrunerig.zip\n");
    DeviceListView view ("Test Bass", device::DeviceLibrary::unspecified);
    view.setSize (420, 140);
    EXPECT_TRUE (matchesGoldenImage (paintComponent (view), juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("device-list-empty.png")));

    int changes = 0;
    view.onChanged = [&] { ++changes; };
    view.importPaths ({ file (writeRigZip (outside(), "Mine.kestrunerig.zip", rigTemplate ({ .rigId = "s" }))) });
    EXPECT_EQ (view.statusText(), "Shipped already ships with KestruneAmp - not added");
    drainMessages();
    EXPECT_EQ (changes, 0);

    view.importPaths ({ file (writeCapture (outside(), "New.nam", {})) });
    EXPECT_EQ (view.statusText(), "");
    EXPECT_EQ (view.rowCount(), 0); // the rebuild waits one turn of the message loop
    drainMessages();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (view.rowCount(), 1);
    EXPECT_TRUE (view.isInterestedInFileDrag ({ (outside() / "New.nam").string(), "relative.nam" }));
    EXPECT_FALSE (view.isInterestedInFileDrag ({ (outside() / "Mine.zip").string() }));
}

TEST_F (DeviceListViewTest, aRowsCrossMovesItsDeviceToTheTrash)
{
    writeCapture (devices(), "Gone.nam", {});
    DeviceListView view ("Test Bass", device::DeviceLibrary::unspecified);
    view.setSize (420, 140);
    ASSERT_EQ (view.rowCount(), 1);
    view.row (0).close.triggerClick();
    drainMessages();
    EXPECT_FALSE (fs::exists (devices() / "Gone.nam"));
    EXPECT_TRUE (fs::exists (home.dataHome() / "Trash" / "files" / "Gone.nam"));
    EXPECT_EQ (view.rowCount(), 0);
    view.removeRow (5); // a stale index does nothing
}

TEST_F (DeviceListViewTest, theChangeCallbackIsDroppedWhenTheViewIsGone)
{
    int changes = 0;
    {
        DeviceListView view ("Test Bass", device::DeviceLibrary::unspecified);
        view.onChanged = [&] { ++changes; };
        view.changedLater();
    }
    drainMessages();
    EXPECT_EQ (changes, 0);
}
