#pragma once

#include "nam/Conv1D.h"
#include "nam/Conv1x1.h"
#include "nam/wavenet/Layer.h"
#include "nam/wavenet/Params.h"

#include <Eigen/Dense>

#include <vector>

namespace nam::wavenet::detail
{
// A stack of residual layers: a 1x1 maps the array's input to the residual width (the rechannel),
// the layers run one after the other, what each hands to the head is summed, and a final
// convolution turns the sum into the array's head output (the head rechannel).
//
// The WaveNet reads layer_outputs (the residual output towards the next array) and prepares
// head_inputs itself before ProcessInner.
class LayerArray
{
public:
    // Builds the rechannel, one layer per dilation and the head rechannel; a layer's failure is
    // this array's.
    explicit LayerArray (const LayerArrayParams& params);

    void SetMaxBufferSize (int max_buffer_size);
    // The rechannel (weights only), each layer in order, the head rechannel.
    void set_weights_ (WeightIterator& weights);

    // audio thread: with the head sum starting from zero, or from the first num_frames columns of
    // head_inputs_in (the previous array's head output).
    void Process (const Conv1D::InputView& layer_inputs, const Eigen::MatrixXf& condition, int num_frames);
    void Process (const Conv1D::InputView& layer_inputs, const Eigen::MatrixXf& condition,
                  const Conv1D::InputView& head_inputs_in, int num_frames);
    // audio thread: the rechannel, the layers and the head rechannel over a prepared head sum.
    void ProcessInner (const Conv1D::InputView& layer_inputs, const Eigen::MatrixXf& condition, int num_frames);

    // The first num_frames columns hold the array's head output after processing.
    Eigen::Block<Eigen::MatrixXf, -1, -1, true> GetHeadOutputs (int num_frames) { return head_rechannel.GetOutput (num_frames); }
    const Eigen::MatrixXf& GetHeadOutputs() const { return head_rechannel.GetOutputMatrix(); }

    // Σ over layers of dilation × (kernel_size − 1), minus 1, plus the head kernel size.
    long get_receptive_field() const;
    // Input channels of the first layer's convolution.
    long _get_channels() const;

    Eigen::MatrixXf layer_outputs; // channels rows: the residual output towards the next array
    Eigen::MatrixXf head_inputs;   // head_input_size rows: the sum of the layers' head outputs
    int head_input_size;

private:
    Conv1x1 rechannel;
    std::vector<Layer> layers;
    Conv1D head_rechannel;
    long receptive_field = 0;
};
} // namespace nam::wavenet::detail
