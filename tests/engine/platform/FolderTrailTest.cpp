#include "platform/FolderTrail.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using kestrune::testing::ScopedTempHome;
using wendmark::platform::FolderTrail;
namespace fs = std::filesystem;

TEST (FolderTrail, refusesLinksBackOntoTheTrailAndFollowsLinksElsewhere)
{
    ScopedTempHome home;
    const auto root = home.root() / "walk";
    const auto elsewhere = home.root() / "elsewhere";
    fs::create_directories (root / "A");
    fs::create_directories (elsewhere);
    fs::create_directory_symlink (root / "A", root / "A" / "self");
    fs::create_directory_symlink (root, root / "A" / "up");
    fs::create_directory_symlink ("..", root / "A" / "parent");
    fs::create_directory_symlink (elsewhere, root / "A" / "out");
    fs::create_directory_symlink (root / "missing", root / "broken");

    FolderTrail trail (root);
    ASSERT_TRUE (trail.isStarted());
    EXPECT_FALSE (trail.enter (root / "broken"));

    ASSERT_TRUE (trail.enter (root / "A"));
    for (const auto* back : { "self", "up", "parent" })
        EXPECT_FALSE (trail.enter (root / "A" / back)) << back;

    ASSERT_TRUE (trail.enter (root / "A" / "out"));
    trail.leave();
    trail.leave();

    EXPECT_FALSE (FolderTrail (root / "missing").isStarted());
}

TEST (FolderTrail, goesNoDeeperThanItsCap)
{
    ScopedTempHome home;
    auto path = home.root() / "deep";
    for (int level = 0; level <= FolderTrail::deepest; ++level)
        path /= "d";
    fs::create_directories (path);

    FolderTrail trail (home.root() / "deep");
    auto folder = home.root() / "deep";
    for (int level = 1; level <= FolderTrail::deepest; ++level)
    {
        folder /= "d";
        ASSERT_TRUE (trail.enter (folder)) << level;
    }
    EXPECT_FALSE (trail.enter (folder / "d"));

    trail.leave();
    EXPECT_TRUE (trail.enter (folder)); // leaving a folder makes room again
}
