#pragma once

#include "RigDescription.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace kestruneamp::factory
{
// Lays the factory folder down in an empty or missing folder: a rig folder per factory device
// with its "rig.json" and the captures fitted for each of its voices at each gain position, and
// "sets/<product>.txt" for every product. No impulse-response files: only guitar-kind products
// read factory ones, and none ships. Every fit is reported to onFit as it finishes. Throws what
// writing or fitting throws.
std::vector<RigCapture> writeFactoryFolder (const std::filesystem::path& folder,
                                            const std::function<void (const FactoryDevice&, const RigCapture&)>& onFit);
} // namespace kestruneamp::factory
