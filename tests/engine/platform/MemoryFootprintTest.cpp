#include "platform/MemoryFootprint.h"

#include <gtest/gtest.h>

#include <vector>

using wendmark::platform::residentBytesOf;

TEST (MemoryFootprint, readsTheResidentSetInKibibytesFromTheStatusText)
{
    const std::vector<std::pair<const char*, std::uint64_t>> cases {
        { "Name:\tbass\nVmRSS:\t  123456 kB\nVmData:\t 9 kB\n", 123456u * 1024u },
        { "VmRSS:\t1 kB", 1024u },
        { "VmHWM:\t 5000 kB\nVmRSSx: 7 kB\n", 0u },
        { "", 0u },
        { "VmRSS:\t kB\n", 0u },
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ (residentBytesOf (text), bytes) << text;

    EXPECT_GT (wendmark::platform::memoryFootprint(), 1024u * 1024u); // this process holds more than a megabyte
}
