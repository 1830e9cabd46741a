#include "capture/CaptureBytesReader.h"

#include "RigPackWriter.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <thread>

using kestruneamp::device::DeviceLibrary;
using namespace kestrune::testing;

namespace
{
std::string text (const std::vector<std::byte>& bytes) { return { reinterpret_cast<const char*> (bytes.data()), bytes.size() }; }

std::shared_ptr<const DeviceLibrary::Pack> packAt (const std::filesystem::path& path, bool zipped, bool single)
{
    auto pack = std::make_shared<DeviceLibrary::Pack>();
    pack->file = juce::File (juce::String::fromUTF8 (path.c_str()));
    pack->zipped = zipped;
    pack->singleFile = single;
    return pack;
}
} // namespace

TEST (CaptureBytesReader, readsTheNamedCaptureOfEveryKindOfDeviceFromAnyThread)
{
    ScopedTempHome home;
    const auto root = home.root() / "devices";
    const PackFiles files { { "rig.json", "{}" }, { "a.nam", "capture a" }, { "b é.nam", "capture b" } };
    const auto folder = writeRigFolder (root, "Folder", "{}", files);
    const auto zip = writeRigZip (root, "Zipped.kestrunerig.zip", files);
    const auto single = writeFile (root / "One.nam", "the whole capture");

    const auto fromFolder = wendmark::rigplayer::captureBytesReader (packAt (folder, false, false));
    const auto fromZip = wendmark::rigplayer::captureBytesReader (packAt (zip, true, false));
    const auto fromSingle = wendmark::rigplayer::captureBytesReader (packAt (single, false, true));
    const auto copy = fromZip; // copies share the device

    std::string a, b, c, missing, escape;
    std::thread worker ([&] {
        a = text (fromFolder ("a.nam"));
        b = text (copy ("b é.nam"));
        c = text (fromSingle ("any name at all"));
        missing = text (fromZip ("c.nam"));
        escape = text (fromFolder ("../Folder/a.nam"));
    });
    worker.join();
    EXPECT_EQ (a, "capture a");
    EXPECT_EQ (b, "capture b");
    EXPECT_EQ (c, "the whole capture");
    EXPECT_EQ (missing, "");
    EXPECT_EQ (escape, "") << "a name never leaves its pack";
    EXPECT_TRUE (wendmark::rigplayer::captureBytesReader (nullptr) ("a.nam").empty());
}
