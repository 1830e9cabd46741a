#include "windscreen/GpuLog.h"

#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace kestruneamp::tallowby;

namespace
{
std::string contentsOf (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

std::filesystem::path freshFolder (const char* name)
{
    // Inside the test process's own temporary home.
    const auto folder = wendmark::platform::userApplicationSupport() / "gpu-log-tests" / name;
    std::filesystem::remove_all (folder);
    std::filesystem::create_directories (folder);
    return folder;
}
} // namespace

TEST (GpuLogLine, foldsLineEndsAndTabsAndCutsLongTexts)
{
    EXPECT_EQ (oneLine ("  first\tpart\r\nsecond\rthird\n\n"), "first part / second / third");
    EXPECT_EQ (oneLine ("a\n\nb"), "a /  / b");
    EXPECT_EQ (oneLine (" \t\r\n "), "");

    const auto cut = oneLine (juce::String::repeatedString ("x", 5000));
    EXPECT_EQ (cut.length(), 3003);
    EXPECT_TRUE (cut.endsWith ("x..."));
    EXPECT_EQ (oneLine (juce::String::repeatedString ("y", 3000)).length(), 3000);
}

TEST (GpuLog, appendsTimeStampedLinesAndLivesInTheMakersFolder)
{
    EXPECT_EQ (gpuLogFile().filename(), "gpu.log");
    EXPECT_EQ (gpuLogFile().parent_path().filename(), "Vashtrel");

    const auto file = freshFolder ("plain") / "deeper" / "gpu.log";
    const auto noon = juce::Time (2026, 2, 14, 12, 30, 5, 0, true).toMilliseconds();
    appendGpuLog (file, "Walker: the\tsky shader did not build\nline 2", noon);
    appendGpuLog (file, "second", noon);
    EXPECT_EQ (contentsOf (file), "2026-03-14 12:30:05  Walker: the sky shader did not build / line 2\n"
                                  "2026-03-14 12:30:05  second\n");
}

TEST (GpuLog, keepsOnlyItsNewestCompleteLinesWhenAFullLogGrows)
{
    const auto file = freshFolder ("full") / "gpu.log";
    std::string old;
    for (int i = 0; i < 2620; ++i) // 262000 bytes of 100-byte lines
    {
        auto line = std::to_string (i);
        line.resize (99, '.');
        old += line + "\n";
    }
    std::ofstream (file, std::ios::binary) << old;

    // 19 + 2 + 178 + 1 = 200 bytes: 262200 is past 256 KiB.
    const auto entry = juce::String::repeatedString ("e", 178);
    appendGpuLog (file, entry, 0);

    const auto after = contentsOf (file);
    const auto newLine = after.substr (after.size() - 200);
    EXPECT_EQ (newLine.substr (19), "  " + entry.toStdString() + "\n");
    const auto kept = after.substr (0, after.size() - 200);
    EXPECT_LE (kept.size(), 131072u);
    EXPECT_GT (kept.size(), 131072u - 100u);
    EXPECT_EQ (kept, old.substr (old.size() - kept.size()));
    EXPECT_EQ (kept.substr (0, 5), "1310."); // the first kept line starts there
}

TEST (GpuLog, staysSilentWhenItsFolderCannotBeMade)
{
    const auto folder = freshFolder ("blocked");
    std::ofstream (folder / "file") << "not a folder";
    const auto file = folder / "file" / "Vashtrel" / "gpu.log";
    appendGpuLog (file, "lost", 0);
    EXPECT_FALSE (std::filesystem::exists (file));
}
