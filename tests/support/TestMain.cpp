// The main of every test executable that does not use the framework: the whole run happens
// inside a temporary home, so no test can read or write the real user folders.
#include "TempHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    kestrune::testing::ScopedTempHome home;
    return RUN_ALL_TESTS();
}
