// The framework's X headers are read here, for its display and its table of atoms: this source is
// compiled on its own, without the precompiled framework headers (ui/kit/CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp
{
void completeWindowManagerAtoms()
{
    auto* system = juce::XWindowSystem::getInstance();
    auto* display = system->getDisplay();
    if (display == nullptr)
        return;
    using Atoms = juce::XWindowSystemUtilities::Atoms;
    const Atoms& table = system->getAtoms();
    if (table.protocols != None && table.state != None)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    // The names whose absence makes the framework name atom 0, and the protocols it lists in
    // WM_PROTOCOLS. The window manager's extended hints (_NET_…) stay as the server has them: the
    // framework tests each of those before it uses it.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE" })
        juce::X11Symbols::getInstance()->xInternAtom (display, name, False);
    // The table is the framework's own, written only when it opens its display and read by its
    // calls on the message thread (or under its lock), so on this thread no call reads it meanwhile.
    // It is read again exactly as the framework reads it.
    const_cast<Atoms&> (table) = Atoms (display);
}
} // namespace kestruneamp
