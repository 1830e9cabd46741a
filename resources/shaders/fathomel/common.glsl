// The sea floor's shared shader text: the scenes' hash, the three height layers and the floor's
// height relative to the camera's whole-metre cell. A stage that samples the height texture
// defines HTEX(uv) before including this: vertex stages an explicit level-0 lookup, fragment
// stages an ordinary one.
#ifndef FATHOMEL_COMMON_GLSL
#define FATHOMEL_COMMON_GLSL
#include "common/hcell.glsl"
#include "common/hs.glsl"
#include "common/sq.glsl"

#ifndef HTEX
#define HTEX(uv) textureLod(uHeight, uv, 0.0)
#endif

uniform sampler2D uHeight; // the world's height layers
uniform vec2 uCamCell;     // the camera's whole-metre x, z: every position is relative to it
uniform vec2 uCamFrac;     // the camera's x, z minus uCamCell
uniform vec2 uOff0;        // fract(uCamCell / layer length) of the three layers, from doubles
uniform vec2 uOff1;
uniform vec2 uOff2;
uniform vec3 uCamRel; // the eye relative to uCamCell
uniform float uTime;

const float L0 = 420.0;
const float L1 = 96.0;
const float L2 = 27.0;

// The floor's height at pr (x, z relative to uCamCell), keeping the three layers' samples.
float floorH(vec2 pr, out vec4 a, out vec4 b, out vec4 c)
{
    a = HTEX(uOff0 + pr / L0);
    b = HTEX(uOff1 + pr / L1);
    c = HTEX(uOff2 + pr / L2);
    return (a.r - 0.5) * 10.0 + (b.b - 0.5) * 2.6 + smoothstep(0.55, 0.95, c.a) * 1.8 * smoothstep(0.45, 0.75, a.g) + (c.r - 0.5) * 0.25;
}

float floorH(vec2 pr)
{
    vec4 a, b, c;
    return floorH(pr, a, b, c);
}
#endif
