// The main of every test executable that does not use the framework: the whole run happens
// inside a temporary home, so no test can read or write the real user folders; a run that reached
// the audio kernels is repeated on their narrower paths. Under the address sanitizer, a leak fails
// the program (LeakCheck.h).
#include "KernelPathsRun.h"
#include "LeakCheck.h"
#include "TempHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const kestrune::testing::KernelPathsRun narrower (argc, argv);
    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        kestrune::testing::ScopedTempHome home;
        result = RUN_ALL_TESTS();
    }
    kestrune::testing::endWithTheLeakCheck();
    return narrower.after (result);
}
