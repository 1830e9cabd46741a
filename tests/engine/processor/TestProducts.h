#pragma once

#include "processor/Product.h"

#include <string>

namespace kestrune::testing
{
// A product record with a name never used before in this process, so that every test gets fresh
// settings stores and preference cells (both live per product name for the life of the process).
const kestruneamp::Product& freshProduct (const std::string& hint, std::int32_t chainKind = 1, bool viewLitDefault = false);
} // namespace kestrune::testing
