#pragma once

#include <functional>

namespace kestruneamp::standalone
{
// SIGTERM (a desktop's logout, a service manager, `kill`) and SIGHUP (the terminal or the session
// going away) end the application as a quit does: the window stores its place, the holder the
// sound, and the application exits with status 0, as on the interrupt that the framework handles
// itself. The handlers, installed once for the process, only write a byte into a pipe; the message
// loop reads it and runs `quit`, so that nothing but the pipe's write runs inside a signal. Once
// the object has gone (the application shutting down) a signal is taken and does nothing more.
// The plug-ins never install it: only an application owns its process. Message thread.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> quit);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> quit;
    int readEnd = -1;
};
} // namespace kestruneamp::standalone
