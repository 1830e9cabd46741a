#include "Trainer.h"

#include "TrainingSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestruneamp::factory
{
double train (TrainableModel& model, const std::vector<float>& input, const std::vector<float>& target, const TrainingPlan& plan)
{
    SeededRandom random (plan.seed);
    auto& p = model.parameters();
    const auto frozen = model.frozen();
    std::vector<double> m (p.size(), 0.0), v (p.size(), 0.0);
    constexpr double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    const auto warm = static_cast<size_t> (model.warmUp());
    const size_t span = warm + static_cast<size_t> (plan.length);
    double ratio = 0.0;

    std::vector<std::vector<double>> segments (static_cast<size_t> (plan.segments), std::vector<double> (span));
    std::vector<std::vector<double>> wanted (static_cast<size_t> (plan.segments), std::vector<double> (span));
    for (int step = 0; step < plan.steps; ++step)
    {
        for (size_t s = 0; s < segments.size(); ++s)
        {
            const auto start = static_cast<size_t> (random.uniform() * static_cast<double> (input.size() - span));
            std::copy_n (input.begin() + static_cast<std::ptrdiff_t> (start), span, segments[s].begin());
            std::copy_n (target.begin() + static_cast<std::ptrdiff_t> (start), span, wanted[s].begin());
        }
        auto outputs = model.forward (segments);

        double error = 0.0, energy = 1e-9;
        for (size_t s = 0; s < segments.size(); ++s)
            for (size_t t = warm; t < span; ++t)
            {
                error += (outputs[s][t] - wanted[s][t]) * (outputs[s][t] - wanted[s][t]);
                energy += wanted[s][t] * wanted[s][t];
            }
        ratio = error / energy;
        for (size_t s = 0; s < segments.size(); ++s)
            for (size_t t = 0; t < span; ++t)
                outputs[s][t] = t < warm ? 0.0 : 2.0 * (outputs[s][t] - wanted[s][t]) / energy;
        auto grad = model.backward (outputs);

        double norm = 0.0;
        for (size_t i = 0; i < grad.size(); ++i)
            norm += frozen[i] ? 0.0 : grad[i] * grad[i];
        norm = std::sqrt (norm);
        const double clip = norm > 1.0 ? 1.0 / norm : 1.0;

        const double progress = static_cast<double> (step) / std::max (1, plan.steps - 1);
        const double rate = plan.learningRate * (0.01 + 0.99 * 0.5 * (1.0 + std::cos (std::numbers::pi * progress)));
        const double correction1 = 1.0 - std::pow (beta1, step + 1);
        const double correction2 = 1.0 - std::pow (beta2, step + 1);
        for (size_t i = 0; i < p.size(); ++i)
        {
            if (frozen[i])
                continue;
            const double g = grad[i] * clip;
            m[i] = beta1 * m[i] + (1.0 - beta1) * g;
            v[i] = beta2 * v[i] + (1.0 - beta2) * g * g;
            p[i] -= rate * (m[i] / correction1) / (std::sqrt (v[i] / correction2) + epsilon);
        }
    }
    return ratio;
}

double errorToSignal (const std::vector<float>& output, const std::vector<float>& target, size_t first)
{
    double error = 0.0, energy = 0.0;
    for (size_t i = first; i < std::min (output.size(), target.size()); ++i)
    {
        const double d = static_cast<double> (output[i]) - target[i];
        error += d * d;
        energy += static_cast<double> (target[i]) * target[i];
    }
    return energy > 0.0 ? error / energy : 0.0;
}
} // namespace kestruneamp::factory
