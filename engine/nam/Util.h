#pragma once

#include <string>

namespace nam::util
{
// A copy with every byte passed through the C library's tolower.
std::string lowercase (const std::string& text);
} // namespace nam::util
