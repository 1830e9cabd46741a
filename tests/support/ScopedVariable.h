#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kestrune::testing
{
// An environment variable set (or, with no value, unset) for the life of the object; its earlier
// value, or its absence, is put back afterwards. Main thread, before threads that read the
// environment start.
class ScopedVariable
{
public:
    ScopedVariable (const char* nameToUse, std::optional<std::string> value) : name (nameToUse)
    {
        if (const char* old = std::getenv (name.c_str()))
            saved = old;
        if (value)
            ::setenv (name.c_str(), value->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    ~ScopedVariable()
    {
        if (saved)
            ::setenv (name.c_str(), saved->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    ScopedVariable (const ScopedVariable&) = delete;
    ScopedVariable& operator= (const ScopedVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> saved;
};
} // namespace kestrune::testing
