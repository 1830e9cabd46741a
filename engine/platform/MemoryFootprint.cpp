#include "MemoryFootprint.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace wendmark::platform
{
std::uint64_t residentBytesOf (std::string_view statusText)
{
    constexpr std::string_view key = "VmRSS:";
    std::size_t at = 0;
    while (at < statusText.size())
    {
        const auto end = statusText.find ('\n', at);
        const auto line = statusText.substr (at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.substr (0, key.size()) == key)
        {
            std::uint64_t kib = 0;
            bool digits = false;
            for (const char c : line.substr (key.size()))
            {
                if (std::isdigit (static_cast<unsigned char> (c)) != 0)
                {
                    kib = kib * 10 + static_cast<std::uint64_t> (c - '0');
                    digits = true;
                }
                else if (digits)
                    break;
            }
            return kib * 1024;
        }
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return 0;
}

std::uint64_t memoryFootprint()
{
    std::ifstream file ("/proc/self/status");
    if (! file)
        return 0;
    std::ostringstream text;
    text << file.rdbuf();
    return residentBytesOf (text.str());
}
} // namespace wendmark::platform
