#include "LstmModel.h"

#include "TrainingSignals.h"

#include <cmath>

namespace kestruneamp::factory
{
namespace
{
double sigmoid (double x) { return 1.0 / (1.0 + std::exp (-x)); }

struct Layout
{
    int h;
    int weights() const { return 0; }
    int biases() const { return 4 * h * (1 + h); }
    int hidden0() const { return biases() + 4 * h; }
    int cell0() const { return hidden0() + h; }
    int head() const { return cell0() + h; }
    int headBias() const { return head() + h; }
    int total() const { return headBias() + 1; }
};
} // namespace

LstmModel::LstmModel (int hiddenSize, std::uint64_t seed) : h (hiddenSize)
{
    const Layout l { h };
    params.assign (static_cast<size_t> (l.total()), 0.0);
    SeededRandom random (seed);
    const double scale = 1.0 / std::sqrt (static_cast<double> (h));
    for (int i = 0; i < l.biases(); ++i)
        params[static_cast<size_t> (i)] = random.uniform (-scale, scale);
    // The forget gates start open so that the state carries through the segments from the start.
    for (int k = 0; k < h; ++k)
        params[static_cast<size_t> (l.biases() + h + k)] = 1.0;
    for (int k = 0; k < h; ++k)
        params[static_cast<size_t> (l.head() + k)] = random.uniform (-scale, scale);
}

std::vector<bool> LstmModel::frozen() const
{
    const Layout l { h };
    std::vector<bool> result (params.size(), false);
    for (int i = l.hidden0(); i < l.head(); ++i)
        result[static_cast<size_t> (i)] = true;
    return result;
}

std::string LstmModel::configText() const
{
    return "{\"num_layers\":1,\"input_size\":1,\"hidden_size\":" + std::to_string (h) + "}";
}

std::vector<std::vector<double>> LstmModel::forward (const std::vector<std::vector<double>>& segments)
{
    const Layout l { h };
    segmentCount = static_cast<int> (segments.size());
    length = segments.empty() ? 0 : static_cast<int> (segments[0].size());
    const int n = segmentCount;

    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> w (params.data(), 4 * h, 1 + h);
    const Eigen::Map<const Eigen::VectorXd> b (params.data() + l.biases(), 4 * h);
    const Eigen::Map<const Eigen::RowVectorXd> head (params.data() + l.head(), h);
    const double headBias = params[static_cast<size_t> (l.headBias())];

    gates.assign (static_cast<size_t> (length), Eigen::MatrixXd());
    cells.assign (static_cast<size_t> (length) + 1, Eigen::MatrixXd());
    hiddens.assign (static_cast<size_t> (length) + 1, Eigen::MatrixXd());
    inputs.assign (static_cast<size_t> (length), Eigen::MatrixXd());
    cells[0] = Eigen::Map<const Eigen::VectorXd> (params.data() + l.cell0(), h).replicate (1, n);
    hiddens[0] = Eigen::Map<const Eigen::VectorXd> (params.data() + l.hidden0(), h).replicate (1, n);

    std::vector<std::vector<double>> outputs (static_cast<size_t> (n), std::vector<double> (static_cast<size_t> (length)));
    Eigen::MatrixXd v (1 + h, n);
    for (int t = 0; t < length; ++t)
    {
        for (int s = 0; s < n; ++s)
            v (0, s) = segments[static_cast<size_t> (s)][static_cast<size_t> (t)];
        v.bottomRows (h) = hiddens[static_cast<size_t> (t)];
        inputs[static_cast<size_t> (t)] = v;

        // Activated gates: σ for input, forget and output, tanh for the cell candidate.
        Eigen::MatrixXd a = (w * v).colwise() + b;
        a.topRows (2 * h) = a.topRows (2 * h).unaryExpr (&sigmoid);
        a.middleRows (2 * h, h) = a.middleRows (2 * h, h).array().tanh();
        a.bottomRows (h) = a.bottomRows (h).unaryExpr (&sigmoid);

        const auto& cPrev = cells[static_cast<size_t> (t)];
        Eigen::MatrixXd c = a.middleRows (h, h).cwiseProduct (cPrev) + a.topRows (h).cwiseProduct (a.middleRows (2 * h, h));
        Eigen::MatrixXd hidden = a.bottomRows (h).cwiseProduct (c.array().tanh().matrix());
        const Eigen::RowVectorXd y = (head * hidden).array() + headBias;
        for (int s = 0; s < n; ++s)
            outputs[static_cast<size_t> (s)][static_cast<size_t> (t)] = y (s);

        gates[static_cast<size_t> (t)] = std::move (a);
        cells[static_cast<size_t> (t) + 1] = std::move (c);
        hiddens[static_cast<size_t> (t) + 1] = std::move (hidden);
    }
    return outputs;
}

std::vector<double> LstmModel::backward (const std::vector<std::vector<double>>& outputGradients)
{
    const Layout l { h };
    const int n = segmentCount;
    std::vector<double> grad (params.size(), 0.0);

    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> w (params.data(), 4 * h, 1 + h);
    const Eigen::Map<const Eigen::VectorXd> head (params.data() + l.head(), h);
    Eigen::Map<Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> dw (grad.data(), 4 * h, 1 + h);
    Eigen::Map<Eigen::VectorXd> db (grad.data() + l.biases(), 4 * h);
    Eigen::Map<Eigen::VectorXd> dHead (grad.data() + l.head(), h);
    double& dHeadBias = grad[static_cast<size_t> (l.headBias())];

    Eigen::MatrixXd dhNext = Eigen::MatrixXd::Zero (h, n);
    Eigen::MatrixXd dcNext = Eigen::MatrixXd::Zero (h, n);
    Eigen::RowVectorXd dy (n);
    Eigen::MatrixXd da (4 * h, n);
    for (int t = length - 1; t >= 0; --t)
    {
        const auto step = static_cast<size_t> (t);
        for (int s = 0; s < n; ++s)
            dy (s) = outputGradients[static_cast<size_t> (s)][step];
        const auto& a = gates[step];
        const auto& c = cells[step + 1];
        const auto& cPrev = cells[step];
        const auto& hidden = hiddens[step + 1];

        dHead += hidden * dy.transpose();
        dHeadBias += dy.sum();
        const Eigen::MatrixXd dh = head * dy + dhNext;

        const Eigen::ArrayXXd tanhC = c.array().tanh();
        const auto i = a.topRows (h).array();
        const auto f = a.middleRows (h, h).array();
        const auto g = a.middleRows (2 * h, h).array();
        const auto o = a.bottomRows (h).array();
        const Eigen::ArrayXXd dc = dh.array() * o * (1.0 - tanhC.square()) + dcNext.array();

        da.topRows (h) = (dc * g * i * (1.0 - i)).matrix();
        da.middleRows (h, h) = (dc * cPrev.array() * f * (1.0 - f)).matrix();
        da.middleRows (2 * h, h) = (dc * i * (1.0 - g.square())).matrix();
        da.bottomRows (h) = (dh.array() * tanhC * o * (1.0 - o)).matrix();

        dw += da * inputs[step].transpose();
        db += da.rowwise().sum();
        const Eigen::MatrixXd dv = w.transpose() * da;
        dhNext = dv.bottomRows (h);
        dcNext = (dc * f).matrix();
    }
    // The initial states' derivatives, for completeness of the gradient check.
    Eigen::Map<Eigen::VectorXd> (grad.data() + l.hidden0(), h) = dhNext.rowwise().sum();
    Eigen::Map<Eigen::VectorXd> (grad.data() + l.cell0(), h) = dcNext.rowwise().sum();
    return grad;
}
} // namespace kestruneamp::factory
