#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kestruneamp::standalone
{
namespace
{
// The pipe's ends, made with the handlers and kept until the process ends: a signal may come on
// any thread at any time, even while the application shuts down, and its write must never meet a
// closed (or reused) descriptor.
int pipeEnds[2] = { -1, -1 };

extern "C" void askToQuit (int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (pipeEnds[1], &byte, 1); // full: a quit is asked for already
    errno = saved;
}

// The read end, with the handlers in place; -1 when the pipe could not be made (the signals then
// keep their default and end the process as before).
int installOnce()
{
    static const int readEnd = [] {
        if (::pipe2 (pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
            return -1;
        struct sigaction action = {};
        action.sa_handler = askToQuit;
        action.sa_flags = SA_RESTART; // no other thread's call is broken off by the signal
        sigemptyset (&action.sa_mask);
        sigaddset (&action.sa_mask, SIGTERM);
        sigaddset (&action.sa_mask, SIGHUP);
        sigaction (SIGTERM, &action, nullptr);
        sigaction (SIGHUP, &action, nullptr);
        return pipeEnds[0];
    }();
    return readEnd;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> whenAsked)
    : quit (std::move (whenAsked)), readEnd (installOnce())
{
    if (readEnd < 0)
        return;
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) {
        char bytes[64];
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }
        if (quit)
            quit();
    });
}

QuitSignals::~QuitSignals()
{
    if (readEnd >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (readEnd);
}
} // namespace kestruneamp::standalone
