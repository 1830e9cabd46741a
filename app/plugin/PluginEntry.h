#pragma once

#include <cstdint>

namespace kestruneamp
{
class AmpProcessor;

// The edition's AudioUnit subtype, the plug-in code its target was compiled with, and its product
// name: each plug-in defines them in a file of its own, so that the entry below and the framework's
// VST3 wrapper (which reads them as its plug-in code and name) are compiled once for all of them.
extern const std::uint32_t thisPluginsCode;
extern const char* const thisPluginsName;

// The processor the framework's wrapper had the plug-in entry create last on the calling thread,
// taken once: the LV2 entry learns from it which processor an instance it just had the wrapper
// make holds. Null when none was created since the last take.
AmpProcessor* takeProcessorCreatedOnThisThread() noexcept;
} // namespace kestruneamp
