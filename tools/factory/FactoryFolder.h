#pragma once

#include "RigDescription.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace kestruneamp::factory
{
// Lays the factory folder down in an empty or missing folder: a rig folder per factory device
// with its "rig.json" and the checked-in captures of each of its voices at each gain position
// (fitted once by the factory_captures target, since fitting them takes minutes), and
// "sets/<product>.txt" for every product. No impulse-response files: only guitar-kind products
// read factory ones, and none ships. Every capture is reported to onCapture as it is laid down.
// Throws when a checked-in capture is missing or unreadable, and what writing throws.
std::vector<RigCapture> writeFactoryFolder (const std::filesystem::path& folder,
                                            const std::function<void (const FactoryDevice&, const RigCapture&)>& onCapture);
} // namespace kestruneamp::factory
