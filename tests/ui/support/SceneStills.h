#pragma once

#include "GlHost.h"

#include "windscreen/Drive.h"
#include "windscreen/Windscreen.h"

#include <juce_opengl/juce_opengl.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace kestrune::testing
{
// Stills of the editions' scenes as the scene frame makes them for an editor's first frame: a
// windscreen on the host's context, holding a stub scene, in gear 2, makes each drive's still
// offscreen. Message thread; the host outlives it.
class SceneStills
{
public:
    explicit SceneStills (GlHost& host);

    // The stills of the drives at the size, in their order; fewer (none when the host's context
    // never came) when the time-out passed first.
    std::vector<juce::Image> of (std::vector<std::unique_ptr<kestruneamp::tallowby::Drive>> drives, int width, int height, int timeoutMilliseconds);

private:
    GlHost& host;
    kestruneamp::tallowby::Windscreen windscreen;
};

// What one still shows against another of its size: the pixels where they differ and the colours
// the first holds.
struct StillDifference
{
    int differing = 0;
    std::size_t colours = 0;
};
StillDifference compareStills (const juce::Image& first, const juce::Image& second);

// Whether every GL name of a renderer's list is 0 (all released, or none made).
bool allZero (const std::vector<GLuint>& names);
} // namespace kestrune::testing
