#pragma once

#include <cstdint>
#include <string_view>

// The process's physical memory footprint: its resident set as the kernel reports it.
namespace wendmark::platform
{
// Bytes of the process's resident set ("VmRSS" of /proc/self/status); 0 when it cannot be read.
std::uint64_t memoryFootprint();
// The resident set read from the text of a status file; 0 when the text has no "VmRSS" line.
std::uint64_t residentBytesOf (std::string_view statusText);
} // namespace wendmark::platform
