#include "MicrophoneFilters.h"

#include "FilterShapes.h"
#include "RenderContext.h"

namespace cabir::synth
{
std::complex<double> microphoneFilters (const RenderContext& context, double f)
{
    const Cab& cab = *context.cab;
    std::complex<double> h = highPass2 (f, cab.micHighpassHz, 0.707)
                             * (cab.micTopCornerHz > 0.0 ? lowPass1 (f, cab.micTopCornerHz) : lowPass2 (f, cab.micLowpassHz, 0.707));
    for (const auto& section : context.micSections)
        h *= section.response (f, cab.sampleRate);
    return h;
}
} // namespace cabir::synth
