#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST (TempHome, pointsEveryUserFolderIntoAFreshFolderAndRestoresThemAfterwards)
{
    const std::string outerHome = std::getenv ("HOME");
    std::filesystem::path root;
    {
        kestrune::testing::ScopedTempHome home;
        root = home.root();

        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS", "XDG_RUNTIME_DIR", "TMPDIR" })
        {
            const char* value = std::getenv (name);
            ASSERT_NE (value, nullptr) << name;
            EXPECT_EQ (std::string (value).rfind (root.string(), 0), 0u) << name << " = " << value;
        }

        EXPECT_TRUE (std::filesystem::is_directory (home.dataHome()));
        EXPECT_TRUE (std::filesystem::is_directory (std::getenv ("TMPDIR")));
    }

    EXPECT_EQ (std::string (std::getenv ("HOME")), outerHome);
    EXPECT_FALSE (std::filesystem::exists (root));
}
