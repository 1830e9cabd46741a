#pragma once

#include "nam/Dsp.h"

#include <nlohmann/json.hpp>

#include <vector>

// "CaptureTestFir": a small architecture the capture tests register, so that the loader's text
// and direct paths can be compared without the production architectures. Its config names the
// number of taps ("taps"); the weights are the taps, newest sample first.
namespace capture::testing
{
class TestFir : public nam::DSP
{
public:
    TestFir (std::vector<float> taps, double rate);

    void process (float** input, float** output, int numFrames) override;

    std::vector<float> taps;

private:
    std::vector<float> past;
};

// A model object of the architecture.
nlohmann::json firModel (const std::vector<float>& taps);

// Runs a fixed test signal through a fresh reset of the network, in blocks of 37 samples.
std::vector<float> render (nam::DSP& network, int samples = 400);
} // namespace capture::testing
