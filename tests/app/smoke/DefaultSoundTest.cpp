#include "BassPhrase.h"
#include "EditionSound.h"
#include "FactoryShare.h"
#include "MessageLoop.h"
#include "SignalLevels.h"
#include "chain/InPlaceFft.h"
#include "editions/Products.h"
#include "processor/Lineup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

using namespace kestruneamp;
using firstrun::EditionSound;

namespace
{
constexpr int settleMilliseconds = 30000;

struct Edition
{
    const char* letter;
    const Product& (*product)();
    const channels::Lineup* (*lineup)(); // null for edition A
};

const Edition editions[] {
    { "A", ampProduct, []() -> const channels::Lineup* { return nullptr; } },
    { "B", quor::product, []() -> const channels::Lineup* { return &quor::lineup(); } },
    { "C", fathomel::product, []() -> const channels::Lineup* { return &fathomel::lineup(); } },
    { "D", cindral::product, []() -> const channels::Lineup* { return &cindral::lineup(); } },
};

// One second of plucked E1 and A1 at 48 kHz, peaking at -6 dBFS.
std::vector<float> pluckedSecond()
{
    return firstrun::bassLine ({ firstrun::e1Hz, firstrun::a1Hz }, 0.5, EditionSound::rate, 0.5f);
}

EditionSound makeSound (const Product& product) { return EditionSound (product, kestrune::testing::pumpMessages); }

// Third-octave band levels from 40 Hz to 8 kHz, each relative to their mean (the spectrum's
// shape, whatever its level).
std::vector<double> spectrumShape (const std::vector<float>& signal)
{
    constexpr int size = 1 << 16;
    std::vector<std::complex<float>> spectrum (size);
    std::copy_n (signal.begin(), std::min<std::size_t> (signal.size(), size), spectrum.begin());
    fftInPlace (spectrum.data(), size, false);

    std::vector<double> bands;
    for (int n = -14; n <= 9; ++n) // centres 39.7 Hz .. 7.94 kHz
    {
        const double centre = 1000.0 * std::pow (2.0, n / 3.0);
        const auto bin = [] (double hz) { return static_cast<int> (std::lround (hz * size / EditionSound::rate)); };
        double energy = 1.0e-30;
        for (int k = bin (centre * std::pow (2.0, -1.0 / 6.0)); k < bin (centre * std::pow (2.0, 1.0 / 6.0)); ++k)
            energy += std::norm (std::complex<double> (spectrum[static_cast<std::size_t> (k)]));
        bands.push_back (10.0 * std::log10 (energy));
    }
    double mean = 0.0;
    for (const double band : bands)
        mean += band / static_cast<double> (bands.size());
    for (auto& band : bands)
        band -= mean;
    return bands;
}

double spectrumDistanceDb (const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt (sum / static_cast<double> (a.size()));
}

// Every pair of shapes differs by at least 2 dB RMS over the bands.
void expectPairwiseDistinct (const std::vector<std::pair<std::string, std::vector<double>>>& shapes)
{
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (std::size_t j = i + 1; j < shapes.size(); ++j)
            EXPECT_GE (spectrumDistanceDb (shapes[i].second, shapes[j].second), 2.0) << shapes[i].first << " and " << shapes[j].first;
}

void PrintTo (const Edition& edition, std::ostream* stream) { *stream << "edition " << edition.letter; }

class DefaultSound : public ::testing::TestWithParam<Edition>
{
protected:
    kestrune::testing::ScopedFactoryShare share;
};
} // namespace

TEST_P (DefaultSound, playsTheEditionsDefaultDeviceLiveThroughItsDefaultCabinetAtAHealthyLevel)
{
    const auto& edition = GetParam();
    auto sound = makeSound (edition.product());
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return sound.device() != nullptr; }, settleMilliseconds));

    // Edition A finds its default device by display name; a console edition its default channel's
    // by id, and the channel engine sets the channel's voice.
    const auto* device = sound.device();
    EXPECT_TRUE (device->factory);
    const auto* lineup = edition.lineup();
    const auto* channel = lineup != nullptr ? &lineup->channels[static_cast<std::size_t> (lineup->defaultChannel)] : nullptr;
    if (channel == nullptr)
        EXPECT_EQ (device->displayName(), "Soldano X88-IR Crunch");
    else
        EXPECT_EQ (device->id, channel->device);

    EXPECT_TRUE (sound.settle (settleMilliseconds));
    EXPECT_TRUE (sound.captureLive());
    EXPECT_TRUE (sound.cabinetStaged()) << sound.cabinetName();
    if (channel != nullptr && channel->controlName)
    {
        const auto& settings = sound.processor().capturedBlock().player().controlValues().settings;
        EXPECT_EQ (settings.at (channel->controlName->toStdString()), channel->controlValue->toStdString());
    }

    const auto levels = firstrun::levelsOf (sound.render (pluckedSecond()));
    EXPECT_TRUE (levels.finite);
    EXPECT_GE (levels.rmsDb, -30.0);
    EXPECT_LE (levels.rmsDb, -6.0);
    EXPECT_LE (levels.peakDb, -0.3);
}

INSTANTIATE_TEST_SUITE_P (Editions, DefaultSound, ::testing::ValuesIn (editions),
                          [] (const auto& info) { return std::string ("edition") + info.param.letter; });

TEST (DefaultSounds, anyTwoEditionsDefaultSoundsDifferInSpectralShape)
{
    const kestrune::testing::ScopedFactoryShare share;
    std::vector<std::pair<std::string, std::vector<double>>> shapes;
    for (const auto& edition : editions)
    {
        auto sound = makeSound (edition.product());
        ASSERT_TRUE (sound.settle (settleMilliseconds)) << edition.letter;
        shapes.emplace_back (edition.letter, spectrumShape (sound.render (pluckedSecond())));
    }
    expectPairwiseDistinct (shapes);
}

TEST (DefaultSounds, theCleanDrivenAndFuzzDevicesDifferInSpectralShapeThroughOneChain)
{
    const kestrune::testing::ScopedFactoryShare share;
    auto sound = makeSound (ampProduct());
    const auto& devices = sound.processor().capturedBlock().devices();

    std::vector<std::pair<std::string, std::vector<double>>> shapes;
    for (const char* id : { "revolt-bass-clean-0fba", "revolt-bass-dirt-e9d4", "revolt-bass-drive-2655" })
    {
        const auto index = std::find_if (devices.begin(), devices.end(), [&] (const auto& d) { return d.id == id; }) - devices.begin();
        ASSERT_LT (index, devices.size()) << id;
        auto* parameter = sound.processor().parameter ("preamp_device");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (index)));
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return sound.device()->id == id; }, settleMilliseconds)) << id;
        ASSERT_TRUE (sound.settle (settleMilliseconds)) << id;
        shapes.emplace_back (id, spectrumShape (sound.render (pluckedSecond())));
    }
    expectPairwiseDistinct (shapes);
}
