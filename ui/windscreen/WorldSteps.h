#pragma once

namespace kestruneamp::tallowby
{
// Whether the world's work on the calling thread goes on. A world on a thread of its own is let go
// when its glass closes, hides or goes; its context's opening, its build and its frames then end at
// their next step (before each program, pass and draw call: on a software GL with its shader cache
// empty, each is a compile of its own), so that whoever waits for that thread waits one step at
// most: a host freeing an edition's last instance waits while the framework's shutdown joins it
// before closing the display its context lives on. True on every other thread (the host's GL
// thread, an own context's), where nothing lets the work go midway.
bool worldGoesOn() noexcept;

// While it lives, worldGoesOn on the constructing thread answers what `goesOn` says of `run`: the
// world's thread holds one for the length of a run. Scopes nest; the inner one answers.
class WorldSteps
{
public:
    using Check = bool (*) (const void* run) noexcept;

    WorldSteps (Check goesOn, const void* run) noexcept;
    ~WorldSteps();
    WorldSteps (const WorldSteps&) = delete;
    WorldSteps& operator= (const WorldSteps&) = delete;

    bool goesOn() const noexcept { return check (run); }

private:
    Check check;
    const void* run;
    const WorldSteps* outer;
};
} // namespace kestruneamp::tallowby
