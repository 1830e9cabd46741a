#include "cabir/synth/ComplexFft.h"
#include "cabir/synth/FilterShapes.h"
#include "cabir/synth/RenderContext.h"
#include "cabir/synth/RoomImages.h"
#include "cabir/synth/SeededNoise.h"
#include "cabir/synth/TailSpectra.h"

#include "HandMadeCabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace cabir::synth;
using Complex = std::complex<double>;

TEST (RoomImages, mirrorsASourceIntoTwentyThreeImagesAndFlipsTheFrontAndBacksOnes)
{
    Cab cab = handmade::openInRoom (1);
    const double floorY = -1.0;
    const Vec3 source { 0.1, 0.2, 0.0 };
    const auto images = roomImages (cab, floorY, source, 1.0);
    ASSERT_EQ (images.size(), 23u);

    const double backWall = -cab.baffleDepthM - cab.roomBackM, frontWall = backWall + cab.roomLengthM;
    int first = 0, second = 0, withFloor = 0;
    for (const auto& image : images)
    {
        const int order = image.wallCount + image.floorCount;
        first += order == 1;
        second += order == 2;
        withFloor += image.floorCount;
        EXPECT_FALSE (order == 1 && image.floorCount == 1); // the model's own floor image
        const bool onceOffFrontOrBack = std::abs (image.z - (2.0 * backWall - source.z)) < 1e-12 || std::abs (image.z - (2.0 * frontWall - source.z)) < 1e-12;
        EXPECT_EQ (image.facing, onceOffFrontOrBack ? -1.0 : 1.0) << image.x << " " << image.y << " " << image.z;
        if (image.floorCount == 1)
        {
            EXPECT_TRUE (std::abs (image.y - (2.0 * floorY - source.y)) < 1e-12 || std::abs (std::abs (image.y - source.y) - 2.0 * cab.roomHeightM) < 1e-12);
        }
    }
    EXPECT_EQ (first, 5);
    EXPECT_EQ (second, 18);
    EXPECT_EQ (withFloor, 1 + 4 + 1); // floor with one other wall four times, floor and ceiling, floor twice
    EXPECT_EQ (roomImages (cab, floorY, source, -1.0)[0].facing, -images[0].facing);
}

TEST (RoomImages, reflectFromTheWallsByTheirAbsorption)
{
    Cab cab = handmade::openInRoom (1, 0);
    cab.roomAbsorption = cab.roomAbsorptionHigh = 0.36;
    RenderContext context = prepareRender (cab, 64);
    const double f = 300.0;
    const Vec3 far { context.mic.pos.x, context.mic.pos.y, context.mic.pos.z + 3.0 };
    const ImageSource once { far.x, far.y, far.z, -1.0, 1, 0 }, twice { far.x, far.y, far.z, -1.0, 2, 0 };
    const Complex a = imageSum (context, { once }, 0.0, f), b = imageSum (context, { twice }, 0.0, f);
    EXPECT_NEAR (std::abs (b / a), 0.8, 1e-12); // sqrt (1 - 0.36) per wall
    const ImageSource floorOnce { far.x, far.y, far.z, -1.0, 0, 1 };
    EXPECT_NEAR (std::abs (imageSum (context, { floorOnce }, 0.0, f) / a), cab.floorReflection / 0.8, 1e-12);
    // An image that faces away is heard through the piston's directivity behind the box.
    const ImageSource away { far.x, far.y, far.z, 1.0, 1, 0 };
    const double k = 2.0 * std::numbers::pi * f / 343.0;
    EXPECT_NEAR (std::abs (imageSum (context, { away }, 0.0, f) / a), 1.0 / std::sqrt (k * context.baffleRadius * k * context.baffleRadius + 1.0), 1e-12);
}

TEST (RoomTails, seedTheRoomByTheMicrophonesQuarterMetreAndTheBoxBySizeAndDrivers)
{
    Cab cab = handmade::openInRoom (2, 0);
    cab.micDistanceM = 0.05; // nint (4 z) = 0 for both places
    const RenderContext near = prepareRender (cab, 4096);
    cab.micDistanceM = 0.1;
    const RenderContext nearToo = prepareRender (cab, 4096);
    cab.micDistanceM = 0.3; // nint (4 z) = 1
    const RenderContext farther = prepareRender (cab, 4096);

    // The same noise, levelled against each place's direct distance.
    const double scale = nearToo.apexDistance / near.apexDistance;
    for (std::size_t k = 1; k < 4096; k += 97)
        EXPECT_NEAR (std::abs (nearToo.roomLowSpectrum[k] - scale * near.roomLowSpectrum[k]), 0.0, 1e-9 * std::abs (nearToo.roomLowSpectrum[k]));
    const double scaleFar = farther.apexDistance / near.apexDistance;
    EXPECT_GT (std::abs (farther.roomLowSpectrum[100] - scaleFar * near.roomLowSpectrum[100]), 1e-3 * std::abs (farther.roomLowSpectrum[100]));

    // The box tails ignore the microphone; the box tail is the top tail's noise seeded with the
    // hash XOR 0x9e3779b9.
    EXPECT_EQ (farther.topTailSpectrum, near.topTailSpectrum);
    EXPECT_EQ (farther.boxTailSpectrum, near.boxTailSpectrum);
    auto boxTail = noiseTailSpectrum (near, 0x9e3779b9u, cab.boxTail.ms);
    EXPECT_EQ (boxTail, near.boxTailSpectrum);
    complexFft (boxTail, true);
    XorshiftNoise noise { hashWords ({ seedWord (cab.baffleWidthM), seedWord (cab.baffleHeightM), seedWord (cab.baffleDepthM), seedWord (2.0) }) ^ 0x9e3779b9u };
    std::vector<double> expected (4096);
    double energy = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const double t = i * 1000.0 / 48000.0;
        expected[i] = std::exp (-t / cab.boxTail.ms) * noise.next() * std::clamp ((t - 1.0) / 5.0, 0.0, 1.0);
        energy += expected[i] * expected[i];
    }
    for (std::size_t i = 0; i < expected.size(); i += 13)
        ASSERT_NEAR (boxTail[i].real(), expected[i] / std::sqrt (energy), 1e-12) << i;
    EXPECT_NE (noiseTailSpectrum (near, 0u, cab.boxTail.ms), near.boxTailSpectrum);
}

TEST (RoomTails, theDiffuseTermVanishesWithoutRoomTailAndTheBoxTailFollowsTheDrySum)
{
    Cab cab = handmade::openInRoom (1, 0);
    cab.roomTail = 0.0;
    cab.tailTop.gain = 0.0;
    cab.boxTail.gain = 0.0;
    const RenderContext silent = prepareRender (cab, 4096);
    Complex p { 0.3, -0.4 };
    addTailTerms (silent, 200, silent.binFrequency (200), 0.5, 1.0, p);
    EXPECT_EQ (p, Complex (0.3, -0.4));

    cab.roomWidthM = 0.0;
    cab.boxTail.gain = 0.1;
    const RenderContext boxed = prepareRender (cab, 4096);
    const double f = boxed.binFrequency (100);
    Complex q { 0.3, -0.4 };
    addTailTerms (boxed, 100, f, 0.5, 0.0, q);
    const double band = std::abs (highPass2 (f, cab.boxTail.lowHz, 0.707) * lowPass2 (f, cab.boxTail.highHz, 0.707));
    // An open back's box tail takes its open level.
    EXPECT_NEAR (std::abs (q - Complex (0.3, -0.4) - 0.5 * boxed.boxTailSpectrum[100] * cab.boxTail.openGain * band), 0.0, 1e-15);
}
