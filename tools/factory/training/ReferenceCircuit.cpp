#include "ReferenceCircuit.h"

#include <cmath>
#include <stdexcept>

namespace kestruneamp::factory
{
namespace
{
using S = CookbookShape;

// Each voice's design: the clean ones barely bend, the driven ones bend around a bias point, the
// fuzz clips hard after a high-pass that keeps the lows from choking it.
const CircuitDesign crunch { { { S::highPass, 70.0, 0.7 }, { S::peak, 700.0, 0.8, 4.0 } },
                             6.0,
                             24.0,
                             Shaper::asymmetric,
                             0.3,
                             0.5,
                             { { S::lowShelf, 110.0, 0.7, 3.0 }, { S::peak, 450.0, 0.9, -6.0 }, { S::peak, 1800.0, 1.0, 4.0 }, { S::lowPass, 5000.0, 0.7 } },
                             -3.0 };
const CircuitDesign sansamp { { { S::peak, 900.0, 0.7, 6.0 } },
                              4.0,
                              20.0,
                              Shaper::asymmetric,
                              0.15,
                              0.5,
                              { { S::lowShelf, 90.0, 0.7, 4.0 }, { S::peak, 1200.0, 1.2, 3.0 }, { S::lowPass, 4000.0, 0.7 } },
                              -3.0 };
const CircuitDesign revoltClean { {},
                                  -8.0,
                                  0.0,
                                  Shaper::soft,
                                  0.0,
                                  1.0,
                                  { { S::lowShelf, 120.0, 0.7, 4.0 }, { S::highShelf, 3000.0, 0.7, 3.0 }, { S::lowPass, 9000.0, 0.7 } },
                                  -4.0 };
const CircuitDesign revoltDirt { { { S::highPass, 100.0, 0.7 } },
                                 8.0,
                                 22.0,
                                 Shaper::asymmetric,
                                 0.4,
                                 0.5,
                                 { { S::peak, 700.0, 0.8, 5.0 }, { S::lowPass, 3500.0, 0.7 } },
                                 -3.0 };
const CircuitDesign revoltDrive { { { S::highPass, 80.0, 0.5 }, { S::peak, 1200.0, 0.8, 6.0 } },
                                  24.0,
                                  40.0,
                                  Shaper::hard,
                                  0.25,
                                  0.0,
                                  { { S::peak, 500.0, 0.8, -3.0 }, { S::lowPass, 3000.0, 0.7 } },
                                  -10.0 };
const CircuitDesign b15 { {},
                          -10.0,
                          -2.0,
                          Shaper::soft,
                          0.0,
                          1.0,
                          { { S::lowShelf, 90.0, 0.7, 5.0 }, { S::peak, 400.0, 0.8, -3.0 }, { S::lowPass, 6000.0, 0.7 } },
                          -5.0 };
const CircuitDesign svt { { { S::peak, 250.0, 0.8, 4.0 } },
                          2.0,
                          18.0,
                          Shaper::asymmetric,
                          0.2,
                          0.5,
                          { { S::peak, 800.0, 0.7, -4.0 }, { S::highShelf, 2500.0, 0.7, 5.0 }, { S::lowPass, 6500.0, 0.7 } },
                          -3.0 };

// A direct-form II transposed section in double precision.
struct Section
{
    Biquad c;
    double s1 = 0.0, s2 = 0.0;

    double process (double x)
    {
        const double y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }
};

std::vector<Section> sectionsOf (const std::vector<CircuitSection>& list)
{
    std::vector<Section> sections;
    for (const auto& s : list)
        sections.push_back ({ cookbookBiquad (s.shape, s.hz, s.q, s.gainDb, captureRate) });
    return sections;
}

double shape (Shaper shaper, double u, double bias)
{
    switch (shaper)
    {
        case Shaper::soft: return std::tanh (u);
        case Shaper::asymmetric: return std::tanh (u + bias) - std::tanh (bias);
        case Shaper::hard:
        {
            // u / (1 + |u|^4)^(1/4): flatter than tanh past the knee, still smooth.
            const auto knee = [] (double v) { return v / std::pow (1.0 + v * v * v * v, 0.25); };
            return knee (u + bias) - knee (bias);
        }
    }
    return u;
}
} // namespace

const CircuitDesign& circuitDesign (const DeviceSpec& device)
{
    if (device.id == "soldano-x88-ir-crunch")
        return crunch;
    if (device.id == "sansamp-rbi-8e20")
        return sansamp;
    if (device.id == "revolt-bass-clean-0fba")
        return revoltClean;
    if (device.id == "revolt-bass-dirt-e9d4")
        return revoltDirt;
    if (device.id == "revolt-bass-drive-2655")
        return revoltDrive;
    if (device.id == "sgt-di-19a4")
        return device.voice == "B15" ? b15 : svt;
    throw std::invalid_argument ("no reference circuit for " + device.id);
}

std::vector<float> runCircuit (const CircuitDesign& design, int gainPosition, const std::vector<float>& input)
{
    auto in = sectionsOf (design.input);
    auto tone = sectionsOf (design.toneStack);
    const double t = static_cast<double> (gainPosition) / gainSweep;
    const double drive = std::pow (10.0, (design.driveDbAtZero + t * (design.driveDbAtFull - design.driveDbAtZero)) / 20.0);
    const double out = std::pow (10.0, design.outputDb / 20.0) / std::pow (drive, design.makeup);

    std::vector<float> y (input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        double v = input[i];
        for (auto& s : in)
            v = s.process (v);
        v = shape (design.shaper, drive * v, design.bias) * out;
        for (auto& s : tone)
            v = s.process (v);
        y[i] = static_cast<float> (v);
    }
    return y;
}
} // namespace kestruneamp::factory
