// Draws the console editions' art into a faces folder: kestrune_edition_art <folder>. The folder is
// written beside its place and moved there whole, so an interrupted run never leaves a folder that
// looks complete.
#include "EditionArt.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <faces folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto partial = folder.getSiblingFile (folder.getFileName() + ".partial");
    if (! partial.deleteRecursively() || ! kestruneamp::editionart::writeEditionArt (partial)
        || ! folder.deleteRecursively() || ! partial.moveFileTo (folder))
    {
        std::cerr << "the edition art could not be written to " << folder.getFullPathName() << '\n';
        return 1;
    }
    return 0;
}
