#include "nam/wavenet/Film.h"

#include <gtest/gtest.h>

using nam::wavenet::detail::FiLM;

TEST (WaveNetFilm, scalesEveryRowAndAddsTheOffsetOnlyWithShift)
{
    // The condition mix's weights are zero and its biases give the scale (1) and the offset (0.25).
    const auto run = [] (bool shift) {
        FiLM film (1, 2, shift, 1);
        std::vector<float> weights = shift ? std::vector<float> { 0, 0, 0, 0, 1, 1, 0.25f, 0.25f } : std::vector<float> { 0, 0, 1, 1 };
        nam::WeightIterator it (weights);
        film.set_weights_ (it);
        film.SetMaxBufferSize (3);

        Eigen::MatrixXf x (2, 3);
        x << 1.0f, -2.0f, 0.5f, //
            3.0f, 0.0f, -0.75f;
        film.process_in_place (nam::wavenet::detail::leftColumns (x, 3), Eigen::MatrixXf::Ones (1, 3), 3);
        return Eigen::MatrixXf (x);
    };

    Eigen::MatrixXf x (2, 3);
    x << 1.0f, -2.0f, 0.5f, //
        3.0f, 0.0f, -0.75f;
    EXPECT_EQ (run (false), x);
    EXPECT_EQ (run (true), (x.array() + 0.25f).matrix());
}
