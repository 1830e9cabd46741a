// The walker scene's lighting (fragment stages): the light map of the mushrooms' glow, ambient sky
// light, the low red sun, the horizon's colour, fog that glows with the light map, and the finish
// (exposure and a half-step hash dither).
#ifndef WALKER_LIGHT_GLSL
#define WALKER_LIGHT_GLSL
#include "walker/common.glsl"

uniform sampler2D uLight; // the glow of the mushrooms in 240 m around the eye
uniform float uLmSize;
uniform float uLmScale;
uniform vec3 uSunDir;
uniform float uFogK;
uniform float uFogGlow;
uniform vec3 uSunCol;
uniform vec3 uSkyZen;
uniform vec3 uSkyHor;
uniform vec3 uFogCol;
uniform vec3 uSunGlow;
uniform vec3 uSkyHorSun;

// The map's glow fades out over its last 12 m (to nothing at 120 m), so that its clamped edge
// neither smears its last texels in streaks over the ground beyond nor ends the glow in a line.
vec3 lightAt(vec2 offset)
{
    vec2 at = offset / uLmSize * uLmScale + 0.5;
    vec2 edge = abs(at - 0.5);
    return texture(uLight, at).rgb * (1.0 - smoothstep(0.45, 0.5, max(edge.x, edge.y)));
}

vec3 ambientLight(vec3 n)
{
    return mix(uSkyHor, uSkyZen, clamp(n.y, 0.0, 1.0) * 0.55);
}

vec3 sunLight(vec3 n)
{
    return uSunCol * max(dot(n, uSunDir), 0.0);
}

// The horizon along a direction: warmer toward the sun's azimuth, with the sun's glow.
vec3 horizonColour(vec3 dir)
{
    vec2 level = dir.xz;
    float toward = length(level) > 1e-5 ? max(dot(normalize(level), normalize(uSunDir.xz)), 0.0) : 0.0;
    vec3 c = mix(uSkyHor, uSkyHorSun, toward * toward * toward);
    return c + uSunGlow * pow(max(dot(dir, uSunDir), 0.0), 20.0) * 0.45;
}

// Fog over a point at `rel` from the eye (ground offset `offset`).
vec3 applyFog(vec3 c, vec3 rel, vec2 offset)
{
    float d = length(rel);
    float f = 1.0 - exp(-d * uFogK);
    vec3 dir = rel / max(d, 1e-4);
    vec3 fog = mix(uFogCol, horizonColour(dir) * 0.85, f * f) + lightAt(offset) * uFogGlow;
    return mix(c, fog, f);
}

vec3 finish(vec3 c)
{
    vec3 exposed = 1.0 - exp(-1.25 * max(c, vec3(0.0)));
    return exposed + (hcell(ivec2(gl_FragCoord.xy), 977u) - 0.5) / 255.0;
}
#endif
