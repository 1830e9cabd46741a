#include "platform/MakerFolders.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform = wendmark::platform;
namespace fs = std::filesystem;
using kestrune::testing::ScopedTempHome;

namespace
{
void write (const fs::path& path, const std::string& text)
{
    fs::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary) << text;
}

fs::path factoryOf (const ScopedTempHome& home)
{
    return home.machineData() / "Vashtrel" / "Factory";
}
} // namespace

TEST (MakerFolders, followThePlatformLocationsAndCreateNothing)
{
    ScopedTempHome home;
    EXPECT_EQ (platform::factoryFolder().getFullPathName().toStdString(), factoryOf (home).string());
    EXPECT_EQ (platform::makerDataFolder().getFullPathName().toStdString(), (home.dataHome() / "Vashtrel").string());
    EXPECT_FALSE (fs::exists (factoryOf (home)));
    EXPECT_FALSE (fs::exists (home.dataHome() / "Vashtrel"));
}

TEST (MakerFolders, theSetListKeepsTrimmedEntriesInFileOrderAndSkipsCommentsAndBlankLines)
{
    ScopedTempHome home;
    write (factoryOf (home) / "sets" / "Set Bass.txt",
           "# factory cabinets\r\n  IRs/Orange PPC212V/11-red-giant.wav  \n\n\rIRs/Other/01-classic-810.wav\n#IRs/x.wav");

    EXPECT_EQ (platform::factoryFolder().getFullPathName().toStdString(), factoryOf (home).string());
    EXPECT_EQ (platform::readSets (platform::factoryFolder(), "Set Bass"),
               juce::StringArray ({ "IRs/Orange PPC212V/11-red-giant.wav", "IRs/Other/01-classic-810.wav" }));
    EXPECT_TRUE (platform::readSets (platform::factoryFolder(), "Missing").isEmpty());

    write (factoryOf (home) / "sets" / "AB.txt", "x\n");
    EXPECT_EQ (platform::readSets (platform::factoryFolder(), "A/B"), juce::StringArray ("x")); // a legal file name
}
