#pragma once

#include <exception>
#include <functional>
#include <string>

namespace nam::testing
{
// The message of the exception the call throws, or "accepted" when it throws none.
inline std::string failureMessage (const std::function<void()>& call)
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
} // namespace nam::testing
