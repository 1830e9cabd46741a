#pragma once

namespace kestruneamp::tallowby
{
// Has `join` run when this binary unloads (or the process exits while it is loaded): the last
// chance to wait for threads whose code lives in it. It runs under the loader's lock, but before
// any static object of the binary that was made before the first call goes (such objects go in the
// reverse order of their making, and the call makes the one that runs it), so that what those
// threads still touch is there. Only the first call's `join` is kept; any thread.
void joinAtUnload (void (*join)() noexcept) noexcept;
} // namespace kestruneamp::tallowby
