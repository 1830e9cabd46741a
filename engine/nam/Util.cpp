#include "nam/Util.h"

#include <cctype>

namespace nam::util
{
std::string lowercase (const std::string& text)
{
    std::string result (text);
    for (auto& c : result)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return result;
}
} // namespace nam::util
