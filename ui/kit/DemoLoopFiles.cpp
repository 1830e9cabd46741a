#include "DemoLoopFiles.h"

#include "processor/DemoLoops.h"

#include <juce_core/juce_core.h>

namespace kestruneamp
{
bool demoLoopsAvailable (bool bassChain)
{
    const auto& table = demoLoops (bassChain);
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (table.folder);
    for (const auto& name : table.files)
        if (folder.getChildFile (name).existsAsFile())
            return true;
    return false;
}
} // namespace kestruneamp
