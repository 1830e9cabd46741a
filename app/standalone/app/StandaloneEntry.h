#pragma once

#include <cstdint>

namespace kestruneamp::standalone
{
// The application's plug-in code (its edition's AudioUnit subtype) and product name: each
// application defines them in a file of its own, so that the entry is compiled once for all four.
extern const std::uint32_t thisAppsCode;
extern const char* const thisAppsName;
} // namespace kestruneamp::standalone
