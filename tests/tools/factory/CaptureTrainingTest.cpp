#include "CaptureTraining.h"
#include "ModelText.h"
#include "TrainingSignals.h"

#include "chain/InPlaceFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <iostream>
#include <map>
#include <numbers>

// The checked-in factory captures, as the factory tool installs them: each must follow its
// reference circuit on the held-out signal, play in the network library as the trainer computes
// it, and sound like its kind of circuit.
namespace kestruneamp::factory
{
namespace
{
constexpr int defaultGain = 5;

std::string captureText (const DeviceSpec& device, int gain) { return checkedInCapture (device, gain).modelText; }

std::vector<float> sine (double hz, double db, double seconds)
{
    std::vector<float> x (static_cast<size_t> (seconds * captureRate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float> (std::pow (10.0, db / 20.0) * std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / captureRate));
    return x;
}

// Total harmonic distortion of a steady 55 Hz tone: 9600 samples after the first second hold
// exactly 11 periods, so each harmonic is one bin of a plain transform.
double thdOf55Hz (const std::vector<float>& y)
{
    constexpr size_t start = 48000, n = 9600;
    double fundamental = 0.0, harmonics = 0.0;
    for (int k = 1; k <= 80; ++k)
    {
        std::complex<double> bin;
        for (size_t i = 0; i < n; ++i)
            bin += static_cast<double> (y[start + i]) * std::polar (1.0, -2.0 * std::numbers::pi * 11.0 * k * static_cast<double> (i) / n);
        (k == 1 ? fundamental : harmonics) += std::norm (bin);
    }
    return std::sqrt (harmonics / fundamental);
}

// Third-octave band levels in dB from 40 Hz to 8 kHz, from one 64k transform.
std::vector<double> thirdOctaves (const std::vector<float>& y)
{
    constexpr int n = 65536;
    std::vector<std::complex<float>> bins (n);
    for (size_t i = 0; i < std::min<size_t> (n, y.size()); ++i)
        bins[i] = y[i];
    fftInPlace (bins.data(), n, false);
    std::vector<double> bands;
    for (double centre = 40.0; centre <= 8000.0; centre *= std::pow (2.0, 1.0 / 3.0))
    {
        double energy = 1e-30;
        const auto low = static_cast<int> (centre * std::pow (2.0, -1.0 / 6.0) * n / captureRate);
        const auto high = static_cast<int> (centre * std::pow (2.0, 1.0 / 6.0) * n / captureRate);
        for (int b = low; b <= high; ++b)
            energy += std::norm (bins[static_cast<size_t> (b)]);
        bands.push_back (10.0 * std::log10 (energy));
    }
    return bands;
}

// The RMS difference of two spectra after the mean difference (the level) is taken out.
double levelMatchedDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double mean = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        mean += (a[i] - b[i]) / static_cast<double> (a.size());
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i] - mean) * (a[i] - b[i] - mean);
    return std::sqrt (sum / static_cast<double> (a.size()));
}

const DeviceSpec& voice (const std::string& id, const std::string& name = "")
{
    for (const auto& device : deviceSpecs())
        if (device.id == id && device.voice == name)
            return device;
    throw std::runtime_error ("no such voice");
}
} // namespace

TEST (FactoryCaptures, eachFollowsItsCircuitOnTheHeldOutSignalWithinAnEsrOfFivePercent)
{
    for (const auto& device : deviceSpecs())
        for (int gain : device.gainPositions)
        {
            SCOPED_TRACE (captureFileName (device, gain));
            const auto capture = checkedInCapture (device, gain);
            const double esr = heldOutEsr (device, gain, capture.modelText);
            std::cout << "[ ESR      ] " << captureFileName (device, gain) << " " << esr << "\n";
            EXPECT_LE (esr, 0.05);
            // The figure the file records is the one measured here.
            EXPECT_NEAR (capture.esr, esr, 1e-3 + 0.01 * esr);
        }
}

TEST (FactoryCaptures, playInTheNetworkLibraryAsTheTrainerComputesThem)
{
    const auto input = heldOutSignal();
    const std::vector<double> excerpt (input.begin(), input.begin() + 12000);
    for (const auto& device : deviceSpecs())
        for (int gain : device.gainPositions)
        {
            SCOPED_TRACE (captureFileName (device, gain));
            const auto text = captureText (device, gain);
            const auto expected = modelFromFileText (text)->forward ({ excerpt })[0];
            const auto played = playModel (text, { excerpt.begin(), excerpt.end() });
            double worst = 0.0, peak = 0.0;
            for (size_t t = 0; t < played.size(); ++t)
            {
                worst = std::max (worst, std::abs (played[t] - expected[t]));
                peak = std::max (peak, std::abs (expected[t]));
            }
            EXPECT_LT (worst, 1e-3 * peak);
        }
}

TEST (FactoryCaptures, distortALowSineCleanLessThanDrivenLessThanFuzz)
{
    // At the default gain, a 55 Hz sine at -12 dBFS through each capture alone.
    std::map<Circuit, std::pair<double, double>> range; // lowest and highest THD per circuit
    const auto input = sine (55.0, -12.0, 1.5);
    for (const auto& device : deviceSpecs())
    {
        const double thd = thdOf55Hz (playModel (captureText (device, defaultGain), input));
        std::cout << "[ THD      ] " << captureFileName (device, defaultGain) << " " << 100.0 * thd << " %\n";
        auto [found, fresh] = range.try_emplace (device.circuit, thd, thd);
        found->second = { std::min (found->second.first, thd), std::max (found->second.second, thd) };
    }
    EXPECT_LT (range.at (Circuit::clean).second, 0.01);
    EXPECT_LT (range.at (Circuit::clean).second, range.at (Circuit::driven).first);
    EXPECT_LT (range.at (Circuit::driven).second, range.at (Circuit::fuzz).first);
    EXPECT_GT (range.at (Circuit::fuzz).first, 0.10);
}

TEST (FactoryCaptures, theSgtDisTwoVoicesSoundDifferent)
{
    const auto& b15 = voice ("sgt-di-19a4", "B15");
    const auto& svt = voice ("sgt-di-19a4", "SVT");
    const auto pluck = bassPluck (41.2, -6.0, 1.5, 5);
    const auto b15Out = playModel (captureText (b15, defaultGain), pluck);
    const auto svtOut = playModel (captureText (svt, defaultGain), pluck);
    const double difference = levelMatchedDifference (thirdOctaves (b15Out), thirdOctaves (svtOut));
    std::cout << "[ SPECTRA  ] B15 against SVT " << difference << " dB RMS\n";
    EXPECT_GE (difference, 2.0);

    const auto low = sine (55.0, -12.0, 1.5);
    EXPECT_GT (thdOf55Hz (playModel (captureText (svt, defaultGain), low)), 5.0 * thdOf55Hz (playModel (captureText (b15, defaultGain), low)));
}

} // namespace kestruneamp::factory
