#pragma once

#include <functional>

namespace kestrune::testing
{
// Runs the framework's message loop on the calling (message) thread without a display:
// dispatches posted messages, asynchronous calls and timer callbacks.

// Dispatches the messages waiting now, and those they post, until none is left.
void drainMessages();

// Dispatches whatever arrives during the next milliseconds.
void pumpMessages (int milliseconds);

// Dispatches messages until the condition holds or the time-out passes; true when it held.
bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds);
} // namespace kestrune::testing
