#include "windscreen/SceneHash.h"

#include <gtest/gtest.h>

using namespace kestruneamp::tallowby;

// Values worked out apart from this code; the GPU's agreement is checked under Xvfb.
TEST (SceneHash, mixesToThePinnedValues)
{
    const struct
    {
        std::uint32_t x, h;
    } cases[] = { { 0u, 0u }, { 1u, 0x688990c0u }, { 2u, 0xd1132181u }, { 42u, 0x172733c2u }, { 123456789u, 0xa8f1db88u }, { 0xffffffffu, 0x6768824au } };
    for (const auto& c : cases)
        EXPECT_EQ (ih (c.x), c.h) << c.x;
}

TEST (SceneHash, cellAndIndexHashesAreTheHashTimesTwoToTheMinus32InSinglePrecision)
{
    EXPECT_EQ (hcell (0, 0, 0), 0.0f);
    EXPECT_EQ (hcell (3, -7, 71), 0.9612489342689514f);
    EXPECT_EQ (hcell (-1, 5, 602), 0.4181556701660156f);
    EXPECT_EQ (hs (0, 1), 0.34765496850013733f);
    EXPECT_EQ (hs (4199, 6), 0.7970571517944336f);
    EXPECT_EQ (hs (12345, 3), 0.9101696610450745f);
    // The largest hashes round up to 1 in single precision, as the GPU's conversion does.
    EXPECT_EQ (unitOfHash (0xffffffffu), 1.0f);
    EXPECT_LT (unitOfHash (0xffffff7fu), 1.0f);
}
