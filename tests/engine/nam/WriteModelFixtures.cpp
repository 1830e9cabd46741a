// Writes the standard model-file fixtures into the folder given as the only argument. The build
// runs it so that the files live in the build tree and are never committed.
#include "ModelFixtures.h"

#include <cstdio>
#include <exception>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }

    try
    {
        nam::testing::writeStandardFixtures (argv[1]);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "writing the model fixtures failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
