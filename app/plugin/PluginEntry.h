#pragma once

#include <cstdint>

namespace kestruneamp
{
class AmpProcessor;

// The edition's AudioUnit subtype, the plug-in code its target was compiled with: each plug-in
// defines it in a file of its own, so that the entry below is compiled once for all of them.
extern const std::uint32_t thisPluginsCode;

// The processor the framework's wrapper had the plug-in entry create last on the calling thread,
// taken once: the LV2 entry learns from it which processor an instance it just had the wrapper
// make holds. Null when none was created since the last take.
AmpProcessor* takeProcessorCreatedOnThisThread() noexcept;
} // namespace kestruneamp
