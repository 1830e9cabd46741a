#pragma once

#include <cstdlib>
#include <string>

namespace kestrune::testing
{
// The build's factory folder as the machine's for the life of the object: XDG_DATA_DIRS names the
// build's share folder (which holds Vashtrel/Factory) inside the test's temporary home, and is put
// back afterwards. The folder is only read.
class ScopedFactoryShare
{
public:
    ScopedFactoryShare()
    {
        if (const char* value = std::getenv ("XDG_DATA_DIRS"))
            saved = value;
        setenv ("XDG_DATA_DIRS", KESTRUNE_FACTORY_SHARE, 1);
    }

    ~ScopedFactoryShare() { setenv ("XDG_DATA_DIRS", saved.c_str(), 1); }

    ScopedFactoryShare (const ScopedFactoryShare&) = delete;
    ScopedFactoryShare& operator= (const ScopedFactoryShare&) = delete;

private:
    std::string saved;
};
} // namespace kestrune::testing
