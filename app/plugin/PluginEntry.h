#pragma once

namespace kestruneamp
{
class AmpProcessor;

// The processor the framework's wrapper had the plug-in entry create last on the calling thread,
// taken once: the LV2 entry learns from it which processor an instance it just had the wrapper
// make holds. Null when none was created since the last take.
AmpProcessor* takeProcessorCreatedOnThisThread() noexcept;
} // namespace kestruneamp
