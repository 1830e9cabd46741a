#include "capture/EqBandDesign.h"

#include "capture/RigRecords.h"

#include <algorithm>
#include <cmath>

namespace wendmark::rigplayer
{
Biquad designEqBand (int type, double hz, double q, double gainDb, double pivot, double rate)
{
    const double fs = rate > 0.0 ? rate : 48000.0;
    const double f = std::clamp (hz, 10.0, 0.49 * fs);
    const double qq = std::clamp (q, 0.05, 20.0);

    switch (type)
    {
        case lowShelf:
            return cabir::synth::designBiquad ("lowshelf", f, qq, gainDb, fs);
        case highShelf:
            return cabir::synth::designBiquad ("highshelf", f, qq, gainDb, fs);
        case tilt:
        {
            auto band = cabir::synth::designBiquad ("highshelf", f, qq, gainDb, fs);
            const double lowered = std::pow (10.0, -gainDb * std::clamp (pivot, 0.0, 1.0) / 20.0);
            band.b0 *= lowered;
            band.b1 *= lowered;
            band.b2 *= lowered;
            return band;
        }
        default:
            return cabir::synth::designBiquad ("peak", f, qq, gainDb, fs);
    }
}
} // namespace wendmark::rigplayer
