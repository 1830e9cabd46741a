#pragma once

#include <functional>

namespace kestruneamp
{
// Hands a call to the message thread and waits until it has run, for at most the time-out: a
// host's thread that needs the processor's message-thread work done before its own call returns
// (a restore, a plug-in's preparation) gets it done there while it waits, so the work's
// notifications never meet the host's next calls into the framework's wrapper. On the message
// thread, or on a thread that holds the message manager's lock, the call runs at once. True when
// it ran in time; otherwise it still runs later, so the call must hold whatever it touches only
// weakly. Any thread but the message thread's own callbacks that the message thread waits for.
bool callOnMessageThreadAndWait (std::function<void()> call, int timeoutMs);

// The time-out the processor gives it: long enough for a loaded machine and the sanitizers'
// builds, short enough that a host whose own thread holds up the message thread is not frozen
// for good (the work then runs afterwards, as when nobody waits).
constexpr int messageThreadWaitMs = 5000;
} // namespace kestruneamp
