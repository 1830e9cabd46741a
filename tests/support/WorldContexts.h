#pragma once

#include <cstddef>

namespace kestrune::testing
{
// How many display connections a world behind a console's glass made its GL context current on,
// in a program that hosts the plug-ins' binaries. The program's own glXMakeContextCurrent (this
// library's, which its link exports, so the plug-ins' binaries bind to it) counts them: a world
// makes its context current with it, the framework's editor contexts never (they use
// glXMakeCurrent). Any thread.
std::size_t worldsOpened();
} // namespace kestrune::testing
