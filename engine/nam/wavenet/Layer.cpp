#include "nam/wavenet/Layer.h"

#include "nam/Kernels.h"
#include "nam/VectorTanh.h"

#include <cassert>
#include <stdexcept>
#include <string>

namespace nam::wavenet::detail
{
namespace
{
int gatingFactor (GatingMode mode) { return mode == GatingMode::NONE ? 1 : 2; }

activations::Activation::Ptr activationFor (const activations::ActivationConfig& config)
{
    auto activation = activations::Activation::get_activation (config);
    if (activation == nullptr)
        throw std::runtime_error ("Unsupported activation type " + std::to_string (static_cast<int> (config.type)));
    return activation;
}

std::unique_ptr<FiLM> filmFor (const FiLMParams& params, int condition_size, int input_dim)
{
    if (! params.active)
        return {};
    return std::make_unique<FiLM> (condition_size, input_dim, params.shift, params.groups);
}
} // namespace

Layer::Layer (const LayerSettings& s)
    : conv (s.channels, gatingFactor (s.gating_mode) * s.bottleneck, s.kernel_size, true, s.dilation, s.groups_input),
      input_mixin (s.condition_size, gatingFactor (s.gating_mode) * s.bottleneck, false, s.groups_input_mixin),
      activation (activationFor (s.activation)),
      gating_mode (s.gating_mode),
      bottleneck (s.bottleneck),
      channels (s.channels)
{
    if (s.layer1x1.active)
        layer1x1 = std::make_unique<Conv1x1> (s.bottleneck, s.channels, true, s.layer1x1.groups);
    else
    {
        if (s.bottleneck != s.channels)
            throw std::invalid_argument ("When layer1x1.active is false, bottleneck (" + std::to_string (s.bottleneck)
                                         + ") must equal channels (" + std::to_string (s.channels) + ")");
        if (s.layer1x1_post_film.active)
            throw std::invalid_argument ("layer1x1_post_film cannot be active when layer1x1 is not active");
    }

    if (s.head1x1.active)
        head1x1 = std::make_unique<Conv1x1> (s.bottleneck, s.head1x1.out_channels, true, s.head1x1.groups);
    else if (s.head1x1_post_film.active)
        throw std::invalid_argument ("Do not use post-head 1x1 FiLM if there is no head 1x1");

    head_output_is_z = gating_mode == GatingMode::NONE && head1x1 == nullptr;

    if (gating_mode == GatingMode::BLENDED)
        blend_activation = std::make_unique<BlendActivation> (activation, activationFor (s.secondary_activation), bottleneck);
    else if (gating_mode == GatingMode::GATED)
        gating_activation = std::make_unique<GatingActivation> (activation, activationFor (s.secondary_activation), bottleneck);

    const int doubled = gatingFactor (gating_mode) * bottleneck;
    conv_pre_film = filmFor (s.conv_pre_film, s.condition_size, s.channels);
    conv_post_film = filmFor (s.conv_post_film, s.condition_size, doubled);
    input_mixin_pre_film = filmFor (s.input_mixin_pre_film, s.condition_size, s.condition_size);
    input_mixin_post_film = filmFor (s.input_mixin_post_film, s.condition_size, doubled);
    activation_pre_film = filmFor (s.activation_pre_film, s.condition_size, doubled);
    activation_post_film = filmFor (s.activation_post_film, s.condition_size, bottleneck);
    if (layer1x1 != nullptr)
        layer1x1_post_film = filmFor (s.layer1x1_post_film, s.condition_size, s.channels);
    if (head1x1 != nullptr)
        head1x1_post_film = filmFor (s.head1x1_post_film, s.condition_size, s.head1x1.out_channels);

    mix_in_convolution = conv_post_film == nullptr && input_mixin_post_film == nullptr && ! conv.is_depthwise_form()
                         && ! input_mixin.is_depthwise_form();
    residual_in_layer1x1 = layer1x1 != nullptr && layer1x1_post_film == nullptr;
    head_in_tanh = head_output_is_z && activation_post_film == nullptr
                   && dynamic_cast<const activations::ActivationTanh*> (activation.get()) != nullptr;
}

Eigen::MatrixXf& Layer::sum() { return mix_in_convolution ? conv.GetOutputMatrix() : z; }

const Eigen::MatrixXf& Layer::sum() const { return mix_in_convolution ? conv.GetOutputMatrix() : z; }

const Eigen::MatrixXf& Layer::GetOutputNextLayer() const
{
    return residual_in_layer1x1 ? layer1x1->GetOutputMatrix() : output_next_layer;
}

const Eigen::MatrixXf& Layer::GetHeadOutput() const { return head_output_is_z ? sum() : output_head; }

int Layer::GetHeadOutputChannels() const
{
    return head1x1 != nullptr ? static_cast<int> (head1x1->get_out_channels()) : bottleneck;
}

void Layer::SetMaxBufferSize (int max_buffer_size)
{
    conv.SetMaxBufferSize (max_buffer_size);
    input_mixin.SetMaxBufferSize (max_buffer_size);
    z.resize (gatingFactor (gating_mode) * bottleneck, mix_in_convolution ? 0 : max_buffer_size);
    if (layer1x1 != nullptr)
        layer1x1->SetMaxBufferSize (max_buffer_size);
    output_next_layer.resize (channels, residual_in_layer1x1 ? 0 : max_buffer_size);
    if (head1x1 != nullptr)
        head1x1->SetMaxBufferSize (max_buffer_size);
    output_head.setZero (GetHeadOutputChannels(), max_buffer_size);
    if (gating_activation != nullptr)
        gating_activation->SetMaxBufferSize (max_buffer_size);
    if (blend_activation != nullptr)
        blend_activation->SetMaxBufferSize (max_buffer_size);
    for (auto* film : films())
        if (*film != nullptr)
            (*film)->SetMaxBufferSize (max_buffer_size);
}

void Layer::set_weights_ (WeightIterator& weights)
{
    conv.set_weights_ (weights);
    input_mixin.set_weights_ (weights);
    if (layer1x1 != nullptr)
        layer1x1->set_weights_ (weights);
    if (head1x1 != nullptr)
        head1x1->set_weights_ (weights);
    for (auto* film : films())
        if (*film != nullptr)
            (*film)->set_weights_ (weights);
    if (mix_in_convolution)
        conv.set_side_weights_ (input_mixin.get_weight());
}

std::array<std::unique_ptr<FiLM>*, 8> Layer::films()
{
    return { &conv_pre_film, &conv_post_film, &input_mixin_pre_film, &input_mixin_post_film,
             &activation_pre_film, &activation_post_film, &layer1x1_post_film, &head1x1_post_film };
}

StridedView Layer::activated (int num_frames) { return leftColumns (sum().topRows (bottleneck), num_frames); }

float* Layer::PrepareInput (int num_frames) { return conv_pre_film == nullptr ? conv.PrepareInput (num_frames) : nullptr; }

void Layer::Process (const Conv1D::InputView& input, const Eigen::MatrixXf& condition, int num_frames, float* output,
                     Eigen::MatrixXf* head_sum)
{
    assert (output == nullptr || WritesOutputTo());
    const int n = num_frames;

    // The dilated convolution keeps its own history: of the modulated input when the pre stage
    // exists.
    if (conv_pre_film != nullptr)
        conv_pre_film->process (input, condition, n);
    const Conv1D::InputView convInput = conv_pre_film != nullptr ? Conv1D::InputView (conv_pre_film->GetOutput()) : input;

    if (input_mixin_pre_film != nullptr)
        input_mixin_pre_film->process (condition, condition, n);
    const Conv1D::InputView mixInput =
        input_mixin_pre_film != nullptr ? Conv1D::InputView (input_mixin_pre_film->GetOutput()) : Conv1D::InputView (condition);

    if (mix_in_convolution)
        conv.Process (convInput, mixInput, n);
    else
    {
        conv.Process (convInput, n);
        if (conv_post_film != nullptr)
            conv_post_film->process_in_place (leftColumns (conv.GetOutput (n), n), condition, n);
        input_mixin.process_ (mixInput, n);
        if (input_mixin_post_film != nullptr)
            input_mixin_post_film->process_in_place (leftColumns (input_mixin.GetOutput (n), n), condition, n);
        z.leftCols (n).noalias() = conv.GetOutput (n) + input_mixin.GetOutput (n);
    }

    auto& zSum = sum();
    if (activation_pre_film != nullptr)
        activation_pre_film->process_in_place (leftColumns (zSum, n), condition, n);

    const bool headAdded = head_sum != nullptr && head_in_tanh;
    switch (gating_mode)
    {
        case GatingMode::NONE:
            // Whole columns of the same height on both sides: one contiguous run each.
            assert (! headAdded || zSum.rows() == head_sum->rows());
            if (headAdded)
                activations::tanh_in_place_adding (zSum.data(), head_sum->data(), zSum.rows() * n);
            else
                activation->apply (zSum.leftCols (n));
            break;
        case GatingMode::GATED: gating_activation->apply (zSum, n); break;
        case GatingMode::BLENDED: blend_activation->apply (zSum, n); break;
    }
    if (activation_post_film != nullptr)
        activation_post_film->process_in_place (activated (n), condition, n);

    if (head1x1 != nullptr)
    {
        head1x1->process_ (activated (n), n);
        if (head1x1_post_film != nullptr)
            head1x1_post_film->process_in_place (leftColumns (head1x1->GetOutput (n), n), condition, n);
        output_head.leftCols (n) = head1x1->GetOutput (n);
    }
    else if (! head_output_is_z)
        output_head.leftCols (n) = zSum.topRows (bottleneck).leftCols (n); // strided rows made contiguous

    // Without the layer 1x1 the layer only feeds the head and passes its input on unchanged.
    if (residual_in_layer1x1 && output != nullptr)
        layer1x1->process_into (activated (n), &input, output, n);
    else if (residual_in_layer1x1)
        layer1x1->process_ (activated (n), input, n);
    else if (layer1x1 != nullptr)
    {
        layer1x1->process_ (activated (n), n);
        layer1x1_post_film->process_in_place (leftColumns (layer1x1->GetOutput (n), n), condition, n);
        output_next_layer.leftCols (n).noalias() = input.leftCols (n) + layer1x1->GetOutput (n);
    }
    else
        output_next_layer.leftCols (n) = input.leftCols (n);

    if (head_sum != nullptr && ! headAdded)
    {
        const auto& head = GetHeadOutput();
        assert (head.rows() == head_sum->rows());
        kernels::tables.active().addInPlace (head_sum->data(), head.data(), head.rows() * n);
    }
}
} // namespace nam::wavenet::detail
