#include "LstmModel.h"
#include "ModelText.h"
#include "Trainer.h"
#include "TrainingSignals.h"
#include "WaveNetModel.h"

#include "CaptureTraining.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace kestruneamp::factory
{
namespace
{
struct ModelCase
{
    const char* name;
    std::function<std::unique_ptr<TrainableModel>()> make;
};

// Tiny models of both kinds; the WaveNet's dilations reach past the start of the segments.
const ModelCase tinyModels[] {
    { "LSTM", [] { return std::make_unique<LstmModel> (3, 7); } },
    { "WaveNet", [] { return std::make_unique<WaveNetModel> (2, 3, std::vector<int> { 1, 4, 2 }, 7); } },
};

std::vector<std::vector<double>> randomSegments (int count, int length, std::uint64_t seed)
{
    SeededRandom random (seed);
    std::vector<std::vector<double>> segments (static_cast<size_t> (count), std::vector<double> (static_cast<size_t> (length)));
    for (auto& segment : segments)
        for (double& v : segment)
            v = random.uniform (-0.8, 0.8);
    return segments;
}

// Σ weights · outputs: its derivative by each output is that output's weight.
double weightedSum (TrainableModel& model, const std::vector<std::vector<double>>& segments,
                    const std::vector<std::vector<double>>& weights)
{
    const auto outputs = model.forward (segments);
    double sum = 0.0;
    for (size_t s = 0; s < outputs.size(); ++s)
        for (size_t t = 0; t < outputs[s].size(); ++t)
            sum += weights[s][t] * outputs[s][t];
    return sum;
}

std::vector<float> asFloats (const std::vector<double>& x) { return { x.begin(), x.end() }; }

// The model with parameters that are floats already, as a model file holds them.
std::unique_ptr<TrainableModel> withFloatParameters (const ModelCase& c)
{
    auto model = c.make();
    for (double& v : model->parameters())
        v = static_cast<float> (v);
    return model;
}
} // namespace

TEST (TrainableModel, backwardGivesEveryParametersDerivativeAsFiniteDifferencesMeasureIt)
{
    for (const auto& c : tinyModels)
    {
        SCOPED_TRACE (c.name);
        auto model = c.make();
        const auto segments = randomSegments (2, 24, 3);
        const auto weights = randomSegments (2, 24, 4);
        weightedSum (*model, segments, weights);
        const auto grad = model->backward (weights);
        ASSERT_EQ (grad.size(), model->parameters().size());

        auto& p = model->parameters();
        constexpr double step = 1e-6;
        for (size_t i = 0; i < p.size(); ++i)
        {
            const double kept = p[i];
            p[i] = kept + step;
            const double above = weightedSum (*model, segments, weights);
            p[i] = kept - step;
            const double below = weightedSum (*model, segments, weights);
            p[i] = kept;
            const double measured = (above - below) / (2.0 * step);
            EXPECT_NEAR (grad[i], measured, 1e-6 + 1e-5 * std::abs (measured)) << "parameter " << i;
        }
    }
}

TEST (TrainableModel, itsModelFilePlaysInTheNetworkLibraryAsTheTrainerComputesIt)
{
    for (const auto& c : tinyModels)
    {
        SCOPED_TRACE (c.name);
        auto model = withFloatParameters (c);
        const auto input = randomSegments (1, 3000, 5);
        const auto expected = model->forward (input)[0];
        const auto played = playModel (modelFileText (*model, { { "name", "probe" } }, { { "loudness", -20.0 } }), asFloats (input[0]));

        ASSERT_EQ (played.size(), expected.size());
        double worst = 0.0;
        for (size_t t = 0; t < played.size(); ++t)
            worst = std::max (worst, std::abs (played[t] - expected[t]));
        EXPECT_LT (worst, 1e-4);
    }
}

TEST (TrainableModel, aModelFileReadsBackAsTheModelThatWroteIt)
{
    for (const auto& c : tinyModels)
    {
        SCOPED_TRACE (c.name);
        auto model = withFloatParameters (c);
        const auto read = modelFromFileText (modelFileText (*model, {}, {}));
        EXPECT_EQ (read->architecture(), model->architecture());
        EXPECT_EQ (read->configText(), model->configText());
        EXPECT_EQ (read->parameters(), model->parameters());
    }
    EXPECT_THROW (modelFromFileText (R"({"architecture":"Linear","config":{},"weights":[]})"), std::exception);
}

TEST (Trainer, fitsATinyWaveNetToAFilteredSoftClipper)
{
    // A learnable target: tanh of twice the input, then a one-pole low-pass.
    SeededRandom random (11);
    std::vector<float> input (20000), target (input.size());
    double state = 0.0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        input[i] = static_cast<float> (random.uniform (-0.6, 0.6) * std::sin (static_cast<double> (i) * 0.001));
        state = 0.7 * state + 0.3 * std::tanh (2.0 * input[i]);
        target[i] = static_cast<float> (0.5 * state);
    }
    WaveNetModel model (3, 3, { 1, 2, 4 }, 2);
    const auto before = errorToSignal (asFloats (model.forward ({ { input.begin(), input.end() } })[0]), target, 14);
    const double last = train (model, input, target, { 300, 4, 256, 1e-2, 9 });
    const auto after = errorToSignal (asFloats (model.forward ({ { input.begin(), input.end() } })[0]), target, 14);

    EXPECT_GT (before, 0.5);
    EXPECT_LT (last, 0.02);
    EXPECT_LT (after, 0.02);
}
} // namespace kestruneamp::factory
