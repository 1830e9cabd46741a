#pragma once

namespace kestruneamp
{
// Makes the window manager's atoms that the framework only looks up exist on the X server, and has
// the framework read its table of atoms again. The framework (7.0.5) reads WM_PROTOCOLS, WM_STATE
// and the protocols it lists once, when it opens its display, and never creates them; on a server
// without a window manager (a bare one, a kiosk session, a test screen) they do not exist, so its
// table holds atom 0 for them, and then every window it makes sets a property named by atom 0 and
// every component's isShowing() (which the framework itself calls whenever a component is shown,
// moved, focused or removed) reads one: a BadAtom error on the framework's own connection each
// time, which goes to the process's error handler, a host's in a plug-in (a GTK host's ends the
// program on an error outside its traps).
//
// The atoms are created as any X client creates the names it sets (the X library's own
// XSetWMProtocols creates WM_PROTOCOLS); nothing of the process changes. Message thread, before the
// framework makes a window for the caller; does nothing when the table already holds them or there
// is no X display.
void completeWindowManagerAtoms();
} // namespace kestruneamp
