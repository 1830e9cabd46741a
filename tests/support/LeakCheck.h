#pragma once

namespace kestrune::testing
{
// Under the address sanitizer, keeps the OpenGL drivers loaded so far loaded until the process
// ends, so that the leak check at its end still sees what their data points to; nothing in other
// builds. Call before the framework shuts down.
void keepGlDriversForTheLeakCheck();
} // namespace kestrune::testing
