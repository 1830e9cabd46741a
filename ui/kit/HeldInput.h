#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace kestruneamp
{
// Input that the X library holds back from the framework's message loop. The loop (framework
// 7.0.5) reads the display's events only when the display's socket turns readable, but every
// request that waits for the server's answer reads the events that arrived before that answer into
// the X library's queue on the way: the framework's own focus and pointer queries on the message
// thread, and an OpenGL thread's buffer swaps on the same connection. The loop then does not see
// those events until more data comes, so a click or a key (one typed while the keyboard is being
// handed back, say) waits for seconds, or for good when nothing else arrives.
//
// The watch looks at the queue every 25 ms and, when events wait there, runs the framework's own
// callback for the display's socket, which takes them all and hands each to its window. Without an
// X display it does nothing. Message thread; it stops when its owner ends it.
class HeldInputWatch : private juce::Timer
{
public:
    HeldInputWatch();
    ~HeldInputWatch() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (HeldInputWatch)
};

// Whether the X keyboard focus went nowhere: to no window, the pointer's root or the root window.
// The popup window a pick is clicked in takes the focus with the click; when it closes, the focus
// falls back to the root window, where it stays unless a window manager hands it on. False without
// an X display. Message thread.
bool keyboardFocusIsNowhere();

// Where the X server has the top-level window of the peer now (in the desktop's logical pixels),
// which the framework's own bounds of it may not be yet; nothing without an X display. Message
// thread.
std::optional<juce::Rectangle<int>> boundsOnServer (juce::ComponentPeer& peer);
} // namespace kestruneamp
