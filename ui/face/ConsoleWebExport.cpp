// A seam: the web export of the console's face comes with the console web export, which replaces
// this file. Until then the export posted after opening writes nothing.
#include "Console.h"

namespace kestruneamp::face
{
void Console::exportForWeb (const juce::File& folder)
{
    webRun.folder = folder;
    ++webRun.posterIndex; // counts the runs, so a test sees the one posting
}
} // namespace kestruneamp::face
