#pragma once

#include <memory>

// What a binary keeps for all its instances while it is loaded: the settings stores, the caches
// every processor shares. A plug-in's binary is unloaded and loaded again many times in one host
// process (a scan, a session reload), so what it keeps must go with it, and it must go last: an
// object kept here is deleted when the binary goes (its unload, or the end of the process), after
// every other static object of the binary was destroyed, so that no static's destructor finds it
// gone, and nothing waits for anything. Its destructor therefore touches no other static (those of
// the framework are gone by then). Any thread.
namespace wendmark::platform
{
namespace detail
{
void keepUntilUnload (void* object, void (*destroy) (void*)) noexcept;
} // namespace detail

// Takes the object over and gives it back, kept until the binary goes. Once the binary is going
// (a call from another static's destructor at the end of the process) it is kept until the
// process ends.
template <typename T>
T& keptUntilUnload (std::unique_ptr<T> object) noexcept
{
    auto* kept = object.release();
    detail::keepUntilUnload (kept, [] (void* gone) { delete static_cast<T*> (gone); });
    return *kept;
}
} // namespace wendmark::platform
