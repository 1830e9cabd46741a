#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp
{
// Keeps a top-level window where a change of its bounds sent it (full screen in and out) until the
// X server has it there. The framework (7.0.5) answers every configure event of the window, its
// OpenGL surface's own included, by reading the window's geometry from the server; under a window
// manager the server keeps the old geometry until the manager has granted the new one, so for a
// moment the framework's window takes its old bounds back. That alone passes: the manager's grant
// brings a configure event of its own. But when the window's software image has been let go (the
// framework drops it after three seconds without a software paint, as in full screen, where the
// OpenGL surface covers the window), the next software paint sends the window's bounds to the
// server once more: the old ones, which the manager then grants after the new ones, and the window
// is left at the bounds it had before the change (in or out of full screen alike).
//
// So the hold has the framework make the window's image before the change, and after it puts the
// window back where the change sent it whenever it stands again where it was before. It ends once
// the server has had the window there on two checks in a row, when it is given another change, when
// the window goes, or after about five seconds, so that it never works against a window manager
// that places the window elsewhere, nor against the user moving it later. Message thread.
class WindowHold : private juce::Timer
{
public:
    WindowHold() = default;
    ~WindowHold() override;

    // Runs the change of the window's bounds and holds the window at the bounds it has after it.
    void change (juce::Component& window, const std::function<void()>& changeBounds);

    // Whether it still holds a window.
    bool holding() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    void stop();

    juce::Component::SafePointer<juce::Component> window;
    juce::Rectangle<int> before, wanted;
    int checks = 0, confirmed = 0;
    int putBacks = 0, nextPutBack = 0;

    JUCE_DECLARE_NON_COPYABLE (WindowHold)
};
} // namespace kestruneamp
