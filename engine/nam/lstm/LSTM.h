#pragma once

#include "nam/Dsp.h"
#include "nam/WeightIterator.h"

#include <Eigen/Dense>

#include <vector>

namespace nam::lstm
{
// One long short-term memory layer with input size I and hidden size H. Its state is the hidden
// state (the last H entries of input_and_hidden) and the cell state.
class LSTMCell
{
public:
    // Reads the gate weights (4·H rows of I + H values: input, forget, cell and output gate; the
    // layer input's columns first), the 4·H biases, the initial hidden state and the initial cell
    // state.
    LSTMCell (int input_size, int hidden_size, WeightIterator& weights);

    // audio thread: one time step with the first I values of x as the layer input.
    void process_ (const float* x);
    const float* hidden_state() const { return input_and_hidden.data() + input_size; }

private:
    Eigen::MatrixXf weight;
    Eigen::VectorXf bias;
    Eigen::VectorXf input_and_hidden;
    Eigen::VectorXf gates;
    Eigen::VectorXf cell_state;
    int input_size;
    int hidden_size;
};

// The "LSTM" architecture: a stack of layers run one sample at a time (the first reads the input
// channels, each further one the hidden state below), then a linear head with bias. Without
// layers the input passes straight through.
class LSTM : public DSP
{
public:
    // Throws std::runtime_error for sizes below 1, more input channels than input_size, sizes
    // beyond the network limits and a weight list shorter than the layout, before allocating
    // anything for the layers. Values after the last head bias are ignored.
    LSTM (int in_channels, int out_channels, int num_layers, int input_size, int hidden_size,
          const std::vector<float>& weights, double expected_sample_rate);

    // audio thread: allocates nothing; the output does not depend on how the input is split.
    void process (float** input, float** output, int num_frames) override;
    // Half a second at the model's rate (1 sample when the rate is below 4 Hz or unknown).
    int GetPrewarmSamples() override;

private:
    void _process_sample();

    Eigen::MatrixXf head_weight;
    Eigen::VectorXf head_bias;
    std::vector<LSTMCell> layers;
    Eigen::VectorXf input;
    Eigen::VectorXf output;
};
} // namespace nam::lstm
