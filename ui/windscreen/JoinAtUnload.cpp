#include "windscreen/JoinAtUnload.h"

namespace kestruneamp::tallowby
{
namespace
{
struct AtUnload
{
    void (*const join)() noexcept;
    ~AtUnload() { join(); }
};
} // namespace

void joinAtUnload (void (*join)() noexcept) noexcept
{
    // Made at the first call, long after the binary's other static objects: its destructor is
    // registered after theirs and so runs before them.
    static const AtUnload atUnload { join };
}
} // namespace kestruneamp::tallowby
