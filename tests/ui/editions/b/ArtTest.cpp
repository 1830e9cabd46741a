#include "editions/b/Art.h"

#include "ScopedVariable.h"
#include "TempHome.h"
#include "WebpFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <optional>

using namespace kestruneamp;
using kestrune::testing::losslessWebp;
using kestrune::testing::ScopedTempHome;
using kestrune::testing::ScopedVariable;

namespace
{
juce::File folderOf (const std::filesystem::path& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str()));
}

// A temporary home with edition B's faces folder under the factory folder and an override folder
// beside it; nothing exists until a test writes it.
struct ArtHome
{
    ScopedTempHome home;
    juce::File faces = folderOf (home.machineData()).getChildFile ("Vashtrel/Factory/Faces/QuorvaleBass");
    juce::File override = folderOf (home.root()).getChildFile ("override");

    // A w × 1 picture, every pixel of the given red.
    static void writePicture (const juce::File& file, int width, std::uint8_t red)
    {
        std::vector<std::uint8_t> rgba;
        for (int x = 0; x < width; ++x)
            rgba.insert (rgba.end(), { red, 0, 0, 255 });
        const auto bytes = losslessWebp (rgba, width, 1);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    static void write (const juce::File& file, const juce::String& text = "x")
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }
};

// The red of the first pixel and the width, or nothing for the empty picture.
std::optional<std::pair<int, int>> redAndWidth (const tallowby::Picture& picture)
{
    if (picture.width == 0)
        return std::nullopt;
    return std::pair { static_cast<int> (picture.rgba[0]), picture.width };
}
} // namespace

TEST (QuorArt, eachDashboardComesFromTheOverrideOnlyWhenItHoldsThatFile)
{
    ArtHome art;
    art.writePicture (art.faces.getChildFile ("dashboard.webp"), 3, 10);
    art.writePicture (art.faces.getChildFile ("dashboard_dark.webp"), 4, 20);
    art.writePicture (art.override.getChildFile ("dashboard_dark.webp"), 5, 30);

    struct Case
    {
        std::optional<std::string> variable;
        std::pair<int, int> light, dark;
    } const cases[] = {
        { std::nullopt, { 10, 3 }, { 20, 4 } },
        { "", { 10, 3 }, { 20, 4 } },
        { art.override.getFullPathName().toStdString(), { 10, 3 }, { 30, 5 } },
        { art.override.getChildFile ("missing").getFullPathName().toStdString(), { 10, 3 }, { 20, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.variable.value_or ("(unset)"));
        const ScopedVariable set ("QUOR_ART_DIR", c.variable);
        const auto sources = quor::shippedArt();
        ASSERT_TRUE (sources.dashboard && sources.dashboardDark);
        EXPECT_EQ (redAndWidth (sources.dashboard()), c.light);
        EXPECT_EQ (redAndWidth (sources.dashboardDark()), c.dark);
    }
}

TEST (QuorArt, aDashboardIsLookedForOnceButReadAfreshOnEveryCall)
{
    ArtHome art;
    const ScopedVariable unset ("QUOR_ART_DIR", std::nullopt);
    art.writePicture (art.faces.getChildFile ("dashboard.webp"), 3, 10);
    auto sources = quor::shippedArt();
    EXPECT_FALSE (sources.dashboardDark); // absent when the record was made…
    art.writePicture (art.faces.getChildFile ("dashboard_dark.webp"), 4, 20);
    EXPECT_FALSE (sources.dashboardDark); // …stays absent

    art.writePicture (art.faces.getChildFile ("dashboard.webp"), 6, 40);
    EXPECT_EQ (redAndWidth (sources.dashboard()), (std::pair { 40, 6 }));
    art.write (art.faces.getChildFile ("dashboard.webp"), "not a picture");
    EXPECT_EQ (redAndWidth (sources.dashboard()), std::nullopt);
    ASSERT_TRUE (art.faces.getChildFile ("dashboard.webp").deleteFile());
    EXPECT_EQ (redAndWidth (sources.dashboard()), std::nullopt);

    // A folder in a dashboard's place is no dashboard.
    ASSERT_TRUE (art.faces.getChildFile ("dashboard.webp").createDirectory());
    EXPECT_FALSE (quor::shippedArt().dashboard);

    // Moving the record moves its callables and leaves the source's empty.
    const auto moved = std::move (sources);
    EXPECT_TRUE (moved.dashboard && moved.finds && moved.findText && moved.findBytes);
    EXPECT_FALSE (sources.dashboard || sources.finds || sources.findText || sources.findBytes);
}

TEST (QuorArt, theFindsListOneEntryPerModelFolderSortedWithoutRegardToCase)
{
    ArtHome art;
    const ScopedVariable unset ("QUOR_ART_DIR", std::nullopt);
    const auto finds = art.faces.getChildFile ("finds");
    EXPECT_TRUE (quor::shippedArt().finds().empty()); // no finds folder

    art.write (finds.getChildFile ("b3d/Z.mesh"));
    art.write (finds.getChildFile ("b3d/a.mesh"));
    art.write (finds.getChildFile ("A3D/rover.v2.MESH"));
    art.write (finds.getChildFile ("c3dx/c.mesh"));        // not a "*3d" folder
    art.write (finds.getChildFile ("empty3d/readme.txt")); // no mesh
    art.write (finds.getChildFile (".hidden3d/.mesh"));    // hidden folders count; a leading dot stays
    art.write (finds.getChildFile ("loose3d.mesh"));       // a file, not a folder
    EXPECT_EQ (quor::shippedArt().finds(), (std::vector<std::string> { ".hidden3d/.mesh", "A3D/rover.v2", "b3d/a" }));
    EXPECT_EQ (quor::findsFolder(), finds);
}

TEST (QuorArt, findsComeFromTheOverrideOnlyWhenItHoldsAFindsFolder)
{
    ArtHome art;
    art.write (art.faces.getChildFile ("finds/rover3d/rover.txt"), "from the faces");
    art.writePicture (art.override.getChildFile ("dashboard.webp"), 2, 50);
    const ScopedVariable set ("QUOR_ART_DIR", art.override.getFullPathName().toStdString());
    auto sources = quor::shippedArt();
    EXPECT_EQ (redAndWidth (sources.dashboard()), (std::pair { 50, 2 }));
    EXPECT_EQ (sources.findText ("rover3d/rover.txt"), "from the faces");

    art.write (art.override.getChildFile ("finds/rover3d/rover.txt"), "from the override");
    EXPECT_EQ (sources.findText ("rover3d/rover.txt"), "from the override");
    EXPECT_EQ (quor::findsFolder(), art.override.getChildFile ("finds"));
}

TEST (QuorArt, findTextAndBytesGiveNothingButForARegularFile)
{
    ArtHome art;
    const ScopedVariable unset ("QUOR_ART_DIR", std::nullopt);
    const auto finds = art.faces.getChildFile ("finds");
    art.write (finds.getChildFile ("pit3d/pit.txt"), juce::String::fromUTF8 ("pit: 14 \xc3\xa9"));
    ASSERT_TRUE (finds.getChildFile ("pit3d/sub.txt").createDirectory());
    ASSERT_EQ (::mkfifo (finds.getChildFile ("pit3d/pipe.mesh").getFullPathName().toRawUTF8(), 0600), 0);

    const auto sources = quor::shippedArt();
    EXPECT_EQ (sources.findText ("pit3d/pit.txt"), "pit: 14 \xc3\xa9");
    EXPECT_EQ (sources.findBytes ("pit3d/pit.txt").size(), 10u);

    // A pipe nobody writes to would block a reader: it is never opened.
    auto reads = std::async (std::launch::async, [&] {
        return sources.findBytes ("pit3d/pipe.mesh").empty() && sources.findText ("pit3d/pipe.mesh").empty();
    });
    ASSERT_EQ (reads.wait_for (std::chrono::seconds (5)), std::future_status::ready);
    EXPECT_TRUE (reads.get());
    for (const char* name : { "pit3d/missing.txt", "pit3d/sub.txt", "pit3d", "" })
    {
        EXPECT_EQ (sources.findText (name), "") << name;
        EXPECT_TRUE (sources.findBytes (name).empty()) << name;
    }
}
