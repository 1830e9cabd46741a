#include "WaveNetModel.h"

#include "TrainingSignals.h"

#include <cmath>

namespace kestruneamp::factory
{
WaveNetModel::WaveNetModel (int channels, int kernelSize, std::vector<int> dilations_, std::uint64_t seed)
    : c (channels), k (kernelSize), dilations (std::move (dilations_))
{
    SeededRandom random (seed);
    const auto add = [this, &random] (int count, double scale) {
        for (int i = 0; i < count; ++i)
            params.push_back (scale * random.uniform (-1.0, 1.0));
    };
    const double convScale = 1.0 / std::sqrt (static_cast<double> (c * k));
    const double rowScale = 1.0 / std::sqrt (static_cast<double> (c));
    add (c, 1.0);
    for (size_t l = 0; l < dilations.size(); ++l)
    {
        add (c * c * k, convScale);
        add (c, 0.1);
        add (c, 1.0);
        add (c * c, rowScale);
        add (c, 0.0);
    }
    add (c, 0.1 * rowScale);
    add (1, 0.0);
    params.push_back (1.0);
    unpack();
}

int WaveNetModel::warmUp() const
{
    int field = 0;
    for (int d : dilations)
        field += d * (k - 1);
    return field;
}

std::vector<bool> WaveNetModel::frozen() const
{
    std::vector<bool> result (params.size(), false);
    result.back() = true;
    return result;
}

std::string WaveNetModel::configText() const
{
    std::string list;
    for (int d : dilations)
    {
        if (! list.empty())
            list += ',';
        list += std::to_string (d);
    }
    return "{\"layers\":[{\"input_size\":1,\"condition_size\":1,\"channels\":" + std::to_string (c)
           + ",\"head_size\":1,\"kernel_size\":" + std::to_string (k) + ",\"dilations\":[" + list
           + "],\"activation\":\"Tanh\",\"gated\":false,\"head_bias\":true}],\"head_scale\":1}";
}

void WaveNetModel::unpack()
{
    size_t p = 0;
    const auto next = [this, &p] { return params[p++]; };
    rechannel.resize (c);
    for (int j = 0; j < c; ++j)
        rechannel (j) = next();
    layers.assign (dilations.size(), Layer {});
    for (auto& layer : layers)
    {
        layer.taps.assign (static_cast<size_t> (k), Eigen::MatrixXd (c, c));
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < c; ++i)
                for (auto& tap : layer.taps)
                    tap (j, i) = next();
        layer.bias.resize (c);
        for (int j = 0; j < c; ++j)
            layer.bias (j) = next();
        layer.mix.resize (c);
        for (int j = 0; j < c; ++j)
            layer.mix (j) = next();
        layer.out.resize (c, c);
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < c; ++i)
                layer.out (j, i) = next();
        layer.outBias.resize (c);
        for (int j = 0; j < c; ++j)
            layer.outBias (j) = next();
    }
    head.resize (c);
    for (int i = 0; i < c; ++i)
        head (i) = next();
    headBias = next();
}

std::vector<std::vector<double>> WaveNetModel::forward (const std::vector<std::vector<double>>& segments)
{
    unpack();
    const double scale = params.back();
    passes.assign (segments.size(), Pass {});
    std::vector<std::vector<double>> outputs;
    for (size_t s = 0; s < segments.size(); ++s)
    {
        auto& pass = passes[s];
        const auto n = static_cast<Eigen::Index> (segments[s].size());
        pass.u = Eigen::Map<const Eigen::RowVectorXd> (segments[s].data(), n);
        pass.x.push_back (rechannel * pass.u);
        pass.headSum = Eigen::MatrixXd::Zero (c, n);
        for (size_t l = 0; l < layers.size(); ++l)
        {
            const auto& layer = layers[l];
            const auto& x = pass.x.back();
            // Tap j reads the input (k - 1 - j) · dilation samples back; before the start it reads 0.
            Eigen::MatrixXd z = (layer.mix * pass.u).colwise() + layer.bias;
            for (int j = 0; j < k; ++j)
            {
                const Eigen::Index shift = static_cast<Eigen::Index> (k - 1 - j) * dilations[l];
                if (shift < n)
                    z.rightCols (n - shift).noalias() += layer.taps[static_cast<size_t> (j)] * x.leftCols (n - shift);
            }
            Eigen::MatrixXd a = z.array().tanh().matrix();
            pass.headSum += a;
            pass.x.push_back ((x + layer.out * a).colwise() + layer.outBias);
            pass.a.push_back (std::move (a));
        }
        const Eigen::RowVectorXd y = scale * ((head * pass.headSum).array() + headBias).matrix();
        outputs.emplace_back (y.data(), y.data() + n);
    }
    return outputs;
}

std::vector<double> WaveNetModel::backward (const std::vector<std::vector<double>>& outputGradients)
{
    const double scale = params.back();
    Eigen::VectorXd dRechannel = Eigen::VectorXd::Zero (c);
    std::vector<Layer> grads (layers.size());
    for (auto& g : grads)
    {
        g.taps.assign (static_cast<size_t> (k), Eigen::MatrixXd::Zero (c, c));
        g.bias = Eigen::VectorXd::Zero (c);
        g.mix = Eigen::VectorXd::Zero (c);
        g.out = Eigen::MatrixXd::Zero (c, c);
        g.outBias = Eigen::VectorXd::Zero (c);
    }
    Eigen::RowVectorXd dHead = Eigen::RowVectorXd::Zero (c);
    double dHeadBias = 0.0, dScale = 0.0;

    for (size_t s = 0; s < passes.size(); ++s)
    {
        const auto& pass = passes[s];
        const auto n = pass.u.size();
        const Eigen::Map<const Eigen::RowVectorXd> dy (outputGradients[s].data(), n);
        const Eigen::RowVectorXd beforeScale = (head * pass.headSum).array() + headBias;
        dScale += dy.dot (beforeScale);
        dHead += scale * dy * pass.headSum.transpose();
        dHeadBias += scale * dy.sum();
        const Eigen::MatrixXd dSum = scale * head.transpose() * dy;

        Eigen::MatrixXd dx = Eigen::MatrixXd::Zero (c, n); // by the residual leaving the current layer
        for (size_t l = layers.size(); l-- > 0;)
        {
            const auto& layer = layers[l];
            auto& g = grads[l];
            const auto& a = pass.a[l];
            const auto& x = pass.x[l];
            g.out.noalias() += dx * a.transpose();
            g.outBias += dx.rowwise().sum();
            const Eigen::MatrixXd da = dSum + layer.out.transpose() * dx;
            const Eigen::MatrixXd dz = (da.array() * (1.0 - a.array().square())).matrix();
            g.bias += dz.rowwise().sum();
            g.mix += dz * pass.u.transpose();
            for (int j = 0; j < k; ++j)
            {
                const Eigen::Index shift = static_cast<Eigen::Index> (k - 1 - j) * dilations[l];
                if (shift >= n)
                    continue;
                g.taps[static_cast<size_t> (j)].noalias() += dz.rightCols (n - shift) * x.leftCols (n - shift).transpose();
                dx.leftCols (n - shift).noalias() += layer.taps[static_cast<size_t> (j)].transpose() * dz.rightCols (n - shift);
            }
        }
        dRechannel += dx * pass.u.transpose();
    }

    std::vector<double> grad;
    grad.reserve (params.size());
    for (int j = 0; j < c; ++j)
        grad.push_back (dRechannel (j));
    for (const auto& g : grads)
    {
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < c; ++i)
                for (const auto& tap : g.taps)
                    grad.push_back (tap (j, i));
        for (int j = 0; j < c; ++j)
            grad.push_back (g.bias (j));
        for (int j = 0; j < c; ++j)
            grad.push_back (g.mix (j));
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < c; ++i)
                grad.push_back (g.out (j, i));
        for (int j = 0; j < c; ++j)
            grad.push_back (g.outBias (j));
    }
    for (int i = 0; i < c; ++i)
        grad.push_back (dHead (i));
    grad.push_back (dHeadBias);
    grad.push_back (dScale);
    return grad;
}
} // namespace kestruneamp::factory
