#include "DeviceListing.h"

#include <mutex>

namespace kestruneamp::device
{
namespace
{
struct Installed
{
    std::mutex mutex;
    DeviceScanner scanner;
};

Installed& installed()
{
    static auto* value = new Installed(); // used until the very end of the process
    return *value;
}
} // namespace

std::vector<DeviceView> scanDevices (const juce::String& productName, std::int32_t slot, bool merge)
{
    DeviceScanner scanner;
    {
        const std::lock_guard<std::mutex> guard (installed().mutex);
        scanner = installed().scanner;
    }

    return scanner ? scanner (productName, slot, merge) : std::vector<DeviceView> {};
}

DeviceScanner installDeviceScanner (DeviceScanner scanner)
{
    const std::lock_guard<std::mutex> guard (installed().mutex);
    std::swap (installed().scanner, scanner);
    return scanner;
}
} // namespace kestruneamp::device
