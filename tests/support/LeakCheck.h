#pragma once

namespace kestrune::testing
{
// True in the address sanitizer's build, whose test programs check for leaks when they end.
bool leakCheckRuns();

// Under the address sanitizer, runs the leak check now (what the sanitizer leaves out is in
// LeakCheck.cpp) and, when it reports a leak, ends the process with the sanitizer's exit code, as
// failed, whatever the sanitizer's options say; nothing in other builds. The test mains call it
// last, so that a leak fails the program and the case it runs.
void endWithTheLeakCheck();

// Under the address sanitizer, keeps the OpenGL drivers loaded so far loaded until the process
// ends, so that the leak check at its end still sees what their data points to; nothing in other
// builds. Call before the framework shuts down.
void keepGlDriversForTheLeakCheck();
} // namespace kestrune::testing
