#pragma once

#include "nam/Activations.h"

#include <Eigen/Dense>

namespace nam::wavenet::detail
{
// What the gating and the blending stage share: the layer's primary activation, the secondary one
// and the bottleneck they work on.
class PairedActivation
{
protected:
    // Throws std::invalid_argument "<stage>: number of input channels must be positive" for a
    // bottleneck below 1.
    PairedActivation (activations::Activation::Ptr primary, activations::Activation::Ptr secondary, int channels,
                      const char* stage);

    // Copies one half of z's first num_frames columns (starting at firstRow) into scratch and
    // applies the activation to it column by column.
    void activateHalf (const Eigen::MatrixXf& z, long firstRow, int num_frames, activations::Activation& activation,
                       Eigen::MatrixXf& scratch) const;

    activations::Activation::Ptr primary, secondary;
    int channels;
};

// The gating stage of a gated layer. The layer's sum has twice the bottleneck rows: the top half
// a, the bottom half b; the stage leaves primary(a) ⊙ secondary(b) in the top half.
//
// Each activation sees one column (one frame) at a time as its channels, as if it ran column by
// column; it runs over the whole block at once in scratch sized by SetMaxBufferSize.
class GatingActivation : private PairedActivation
{
public:
    // Throws std::invalid_argument "GatingActivation: number of input channels must be positive"
    // for a bottleneck below 1.
    GatingActivation (activations::Activation::Ptr primary, activations::Activation::Ptr secondary, int channels);

    void SetMaxBufferSize (int max_buffer_size);
    // audio thread: over the first num_frames columns of z (2 × channels rows).
    void apply (Eigen::MatrixXf& z, int num_frames);

private:
    Eigen::MatrixXf activated, gate;
};

// The blending stage of a blended layer: the secondary activation of the bottom half, s, blends
// the top half a with its activated form: (1 − s) ⊙ a + s ⊙ primary(a), left in the top half.
class BlendActivation : private PairedActivation
{
public:
    // Throws std::invalid_argument "BlendActivation: number of input channels must be positive" for
    // a bottleneck below 1, as the gating stage does.
    BlendActivation (activations::Activation::Ptr primary, activations::Activation::Ptr secondary, int channels);

    void SetMaxBufferSize (int max_buffer_size);
    // audio thread: over the first num_frames columns of z (2 × channels rows).
    void apply (Eigen::MatrixXf& z, int num_frames);

private:
    Eigen::MatrixXf raw, activated, blend;
};
} // namespace nam::wavenet::detail
