#include "KeptUntilUnload.h"

#include <mutex>
#include <type_traits>
#include <vector>

namespace wendmark::platform
{
namespace
{
struct Kept
{
    void* object;
    void (*destroy) (void*);
};

// Trivially destroyed: usable for as long as the binary is loaded, also while its statics go.
std::mutex keptMutex;
bool binaryGoing = false; // under keptMutex
static_assert (std::is_trivially_destructible_v<std::mutex>);

struct KeptObjects
{
    KeptObjects() = default;
    KeptObjects (const KeptObjects&) = delete;
    KeptObjects& operator= (const KeptObjects&) = delete;

    // The one kept last goes first: it may use one kept before it.
    ~KeptObjects()
    {
        std::vector<Kept> leaving;
        {
            const std::lock_guard<std::mutex> guard (keptMutex);
            binaryGoing = true;
            leaving.swap (list);
        }
        for (auto kept = leaving.rbegin(); kept != leaving.rend(); ++kept)
            kept->destroy (kept->object);
    }

    std::vector<Kept> list; // under keptMutex
};

// Made before every other static object of the binary (the first priority a program may use), so
// destroyed after all of them.
__attribute__ ((init_priority (101))) KeptObjects keptObjects;
} // namespace

void detail::keepUntilUnload (void* object, void (*destroy) (void*)) noexcept
{
    const std::lock_guard<std::mutex> guard (keptMutex);
    if (binaryGoing)
        return;
    try
    {
        keptObjects.list.push_back ({ object, destroy });
    }
    catch (...)
    {
        // Without the memory to list it, the object stays until the process ends.
    }
}
} // namespace wendmark::platform
