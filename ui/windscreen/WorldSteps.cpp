#include "windscreen/WorldSteps.h"

namespace kestruneamp::tallowby
{
namespace
{
// The innermost scope of the calling thread; a plain pointer, so that no thread's exit and no
// unload of the binary has anything of it to destroy.
thread_local const WorldSteps* innermost = nullptr;
} // namespace

bool worldGoesOn() noexcept
{
    return innermost == nullptr || innermost->goesOn();
}

WorldSteps::WorldSteps (Check goesOn, const void* runToAsk) noexcept : check (goesOn), run (runToAsk), outer (innermost)
{
    innermost = this;
}

WorldSteps::~WorldSteps()
{
    innermost = outer;
}
} // namespace kestruneamp::tallowby
