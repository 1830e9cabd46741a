// The walker scene's shared shader text: the scenes' hash, the height field around the eye, the
// mushrooms' palette and glow, and the corners of the camera-facing quads.
#ifndef WALKER_COMMON_GLSL
#define WALKER_COMMON_GLSL
#include "common/hcell.glsl"
#include "common/hs.glsl"
#include "common/sq.glsl"

uniform sampler2D uHeight; // the ground map: height (m), grove density, moss, 1
uniform vec2 uCamXZ;       // the eye's x and z; every position is sent relative to them
uniform float uCamY;       // the eye's absolute height
uniform float uTime;       // scene seconds, wrapped at 100000
uniform float uBreath;
uniform float uHit;
uniform float uHitGlow;

const float PI = 3.14159265358979;
const float HEIGHT_PERIOD = 1024.0; // metres over the map's 512 texels

const vec2 QUAD_CORNERS[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));

// The ground map's first level at the eye plus an offset (bilinear, wrapping).
vec4 groundMapAt0(vec2 offset)
{
    return textureLod(uHeight, (uCamXZ + offset) / HEIGHT_PERIOD, 0.0);
}

float groundAt0(vec2 offset)
{
    return groundMapAt0(offset).r;
}

vec3 palette(float hue)
{
    int i = int(clamp(floor(hue + 0.5), 0.0, 3.0));
    if (i == 0)
        return vec3(0.10, 0.95, 0.72);
    if (i == 1)
        return vec3(0.22, 0.72, 1.00);
    if (i == 2)
        return vec3(0.66, 0.36, 1.00);
    return vec3(1.00, 0.30, 0.72);
}

// A mushroom's glow at distance d: breathing, the lasting glow of hits and a flash nearby.
float glowOf(float glow, float phase, float d)
{
    return glow * (0.68 + 0.75 * uBreath + 0.18 * uHitGlow + 1.3 * uHit * (1.0 - smoothstep(8.0, 60.0, d)));
}

// A point off-screen, for vertices of particles that are not drawn.
const vec4 NOWHERE = vec4(0.0, 0.0, 2.0, 1.0);
#endif
