#include "platform/Launcher.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform = wendmark::platform;
namespace fs = std::filesystem;
using kestrune::testing::ScopedTempHome;

namespace
{
// Records what the launcher would start instead of starting it; restores the real starter after.
struct RecordedStarts
{
    RecordedStarts()
    {
        platform::setProgramStarterForTesting ([this] (const std::vector<std::string>& arguments) {
            starts.push_back (arguments);
            return true;
        });
    }
    ~RecordedStarts() { platform::setProgramStarterForTesting ({}); }

    std::vector<std::vector<std::string>> starts;
};
} // namespace

TEST (Launcher, opensOnlyWebAddressesAndPassesThemAsOneArgument)
{
    RecordedStarts recorded;
    struct Case
    {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        { "https://example.com/releases/tag/v1.2?x=1&y=$(touch x)", true },
        { "HTTP://example.com/`touch x`", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.com/x", false },
        { "-https://example.com", false },
        { "https://example.com/\nrm", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        recorded.starts.clear();
        EXPECT_EQ (platform::openExternal (c.url), c.opened) << c.url;
        if (c.opened)
            EXPECT_EQ (recorded.starts, (std::vector<std::vector<std::string>> { { "xdg-open", c.url } })) << c.url;
        else
            EXPECT_TRUE (recorded.starts.empty()) << c.url;
    }
}

TEST (Launcher, revealsAbsoluteExistingPathsThroughTheirFolder)
{
    ScopedTempHome home;
    RecordedStarts recorded;
    const auto folder = home.root() / "$(touch x) `touch y`";
    fs::create_directories (folder);
    std::ofstream (folder / "-rf.wav") << "x";

    EXPECT_TRUE (platform::revealPath (folder));
    EXPECT_TRUE (platform::revealPath (folder / "-rf.wav")); // a file shows its folder
    EXPECT_FALSE (platform::revealPath ("-rf.wav"));         // relative: never an option-like argument
    EXPECT_FALSE (platform::revealPath (folder / "missing.wav"));
    EXPECT_FALSE (platform::revealPath (""));

    const std::vector<std::vector<std::string>> expected { { "xdg-open", folder.string() }, { "xdg-open", folder.string() } };
    EXPECT_EQ (recorded.starts, expected);
}

TEST (Launcher, startsTheOpenerWithoutAShell)
{
    // A stand-in xdg-open first on PATH writes the arguments it received; a shell would have run
    // the substitutions in the address and created the marker files.
    ScopedTempHome home;
    const auto bin = home.root() / "bin";
    fs::create_directories (bin);
    const auto received = home.root() / "received.txt";
    {
        std::ofstream script (bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << received.string() << ".part'\nmv '" << received.string() << ".part' '"
               << received.string() << "'\n";
    }
    fs::permissions (bin / "xdg-open", fs::perms::owner_all);

    const std::string savedPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
    setenv ("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    const auto previous = fs::current_path();
    fs::current_path (home.root());

    const std::string url = "https://example.com/?a=$(touch made-x)&b=`touch made-y`;touch made-z";
    const bool started = platform::openExternal (url);

    for (int i = 0; i < 500 && ! fs::exists (received); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    fs::current_path (previous);
    setenv ("PATH", savedPath.c_str(), 1);

    ASSERT_TRUE (started);
    std::ifstream in (received);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ (text.str(), "1|" + url + "|");
    EXPECT_FALSE (fs::exists (home.root() / "made-x"));
    EXPECT_FALSE (fs::exists (home.root() / "made-y"));
    EXPECT_FALSE (fs::exists (home.root() / "made-z"));
}
