#include "platform/Folders.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace platform = wendmark::platform;
using kestrune::testing::ScopedTempHome;

TEST (Folders, userApplicationSupportFollowsXdgDataHomeElseTheHomeDefault)
{
    ScopedTempHome home;
    EXPECT_EQ (platform::userApplicationSupport(), home.dataHome());

    struct Case
    {
        const char* value;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        { "/somewhere/data", "/somewhere/data" },
        { "relative/data", home.home() / ".local/share" }, // relative values are ignored
        { "", home.home() / ".local/share" },
    };

    for (const auto& c : cases)
    {
        setenv ("XDG_DATA_HOME", c.value, 1);
        EXPECT_EQ (platform::userApplicationSupport(), c.expected) << c.value;
    }

    unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (platform::userApplicationSupport(), home.home() / ".local/share");
}

TEST (Folders, machineApplicationSupportIsTheFirstDataDirHoldingTheMakerFolder)
{
    ScopedTempHome home;
    const auto first = home.root() / "a";
    const auto second = home.root() / "b";
    std::filesystem::create_directories (second / "Vashtrel");
    setenv ("XDG_DATA_DIRS", (first.string() + ":" + second.string()).c_str(), 1);

    EXPECT_EQ (platform::machineApplicationSupport ("Vashtrel"), second);
    EXPECT_EQ (platform::machineApplicationSupport ("Nobody"), first);

    unsetenv ("XDG_DATA_DIRS");
    const auto fallback = platform::machineApplicationSupport ("Nobody");
    EXPECT_EQ (fallback, "/usr/local/share");
}

TEST (Folders, documentsComeFromTheUserDirsFileElseTheHomeDefault)
{
    ScopedTempHome home;
    EXPECT_EQ (platform::documents(), home.home() / "Documents");

    std::ofstream (home.configHome() / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                         << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                         << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    EXPECT_EQ (platform::documents(), home.home() / "Papers");

    std::ofstream (home.configHome() / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n";
    EXPECT_EQ (platform::documents(), "/srv/docs");
}

TEST (Folders, lockFolderIsPerUser)
{
    ScopedTempHome home;
    EXPECT_EQ (platform::userLockFolder(), home.root() / "runtime/wendmark-locks");

    unsetenv ("XDG_RUNTIME_DIR");
    EXPECT_EQ (platform::userLockFolder(), home.home() / ".cache/wendmark-locks");
}
