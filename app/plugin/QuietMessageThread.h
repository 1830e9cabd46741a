#pragma once

namespace kestruneamp
{
// Lets the framework's plug-in message thread sleep while it has nothing to do. On Linux the
// framework gives a plug-in a message thread of its own whose loop looks for work every
// millisecond; with nothing to do that keeps a tenth of a core busy in every host process that
// loads the plug-in. This adds one descriptor to the framework's event loop, readable while that
// thread runs the loop: its callback, on that thread, waits in poll() until one of the loop's other
// descriptors (posted messages, the timers' messages, the display) has work, so the loop sleeps
// between messages instead of spinning. The thread's exit signal wakes the wait at once, so a stop
// of the thread (the last instance going, an editor the host drives) never waits for it. A host
// thread that runs the loop itself (an LV2 editor's idle calls, a VST3 host's run loop) never
// waits in it: there the descriptor is emptied, so it neither blocks the host nor keeps its loop
// spinning, and from then on a check once a second fills it again once the framework's thread
// runs the loop.
//
// Called for every new plug-in instance; the first call of a framework session installs it, and
// it goes with the session (the framework deletes it at its shutdown). Linux only.
void quietenPluginMessageThread();
} // namespace kestruneamp
