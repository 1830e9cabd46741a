#pragma once

#include <exception>
#include <functional>
#include <string>

namespace capture::testing
{
// The message of the exception the call throws, or "accepted" when it throws none.
inline std::string failureOf (const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "accepted";
}
} // namespace capture::testing
