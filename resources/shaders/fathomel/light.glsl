// The sea's light: the water's colour and fog, the sun's caustics and shafts through the surface,
// the craft's two lamps and the flash of the living things when the bass attacks.
#ifndef FATHOMEL_LIGHT_GLSL
#define FATHOMEL_LIGHT_GLSL
#include "fathomel/common.glsl"

uniform sampler2D uCaustic; // R, G two filament patterns, B a smooth warp, A soft blobs
uniform vec3 uLight;        // unit, towards the light
uniform vec3 uShaftA;       // a basis of the plane across uLight
uniform vec3 uShaftB;
uniform vec3 uFogLevel;
uniform vec3 uFogDeep;
uniform vec3 uFogUp;
uniform vec3 uSunGlow;
uniform vec3 uShaftCol;
uniform float uFogK; // per metre
uniform float uCauGain;
uniform vec2 uCauOff1; // each the fract of a camera-cell term, from doubles
uniform vec2 uCauOff2;
uniform vec2 uCauOffW;
uniform vec2 uShaftOff1;
uniform vec2 uShaftOff2;
uniform float uRayDrift;
uniform float uRayDrift2;
uniform vec3 uLampPos0; // relative to the camera
uniform vec3 uLampPos1;
uniform vec3 uLampDir;
uniform float uLampOn;
uniform vec2 uHitT; // age of the last attack (s), its strength

// The flash (0.25 s) and glow (1.5 s) of an attack, running outwards at 150 m/s; exactly 1 long after.
float hitK(float dist)
{
    float t = uHitT.x - dist / 150.0;
    if (t < 0.0)
        return 1.0;
    return 1.0 + uHitT.y * (2.4 * exp(-t / 0.25) + 1.1 * exp(-t / 1.5));
}

vec3 waterColour(vec3 V)
{
    vec3 c = mix(uFogLevel, uFogDeep, 1.0 - smoothstep(-0.5, 0.0, V.y));
    c = mix(c, uFogUp, smoothstep(-0.05, 0.5, V.y));
    float s = max(dot(V, uLight), 0.0);
    return c + uSunGlow * (0.5 * s * s * s + 0.2 * s * s);
}

float fogAmount(float dist)
{
    return 1.0 - exp(-dist * uFogK);
}

vec3 applyFog(vec3 col, float dist, vec3 V)
{
    return mix(col, waterColour(V), fogAmount(dist));
}

float caustic(vec2 p)
{
    float T = uTime;
    vec2 w = vec2(texture(uCaustic, uCauOffW + p / 19.0 + T * vec2(0.011, 0.006)).b - 0.5) * 0.45;
    float c1 = texture(uCaustic, uCauOff1 + p / 2.1 + T * vec2(0.045, 0.028) + w).r;
    float c2 = texture(uCaustic, uCauOff2 + p / 1.44 - T * vec2(0.030, 0.050) - 0.8 * w).g;
    return min(c1 * c2 * uCauGain, 3.0);
}

// Columns of light parallel to uLight.
float shafts(vec3 p)
{
    float T = uTime;
    vec2 s = vec2(dot(p, uShaftA), dot(p, uShaftB));
    float na = texture(uCaustic, uShaftOff1 + s / 16.0 + T * vec2(0.012, 0.004)).a;
    float nb = texture(uCaustic, uShaftOff2 + s / 6.5 - T * vec2(0.006, 0.016)).a;
    float n = 0.65 * na + 0.35 * nb;
    return 0.25 + 0.75 * pow(smoothstep(0.30, 0.90, n), 1.3);
}

float rays(vec3 dir)
{
    vec3 q = dir - uLight * dot(dir, uLight);
    float ql = max(length(q), 1e-4);
    vec2 qq = vec2(dot(q, uShaftA), dot(q, uShaftB)) / ql;
    float phi = atan(qq.y, qq.x) / 6.2831853;
    float fil = textureLod(uCaustic, vec2(2.0 * phi + uRayDrift, 0.41), 2.3).r;
    float band = textureLod(uCaustic, vec2(phi + uRayDrift2 + 0.002 * uTime, 0.63), 1.5).a;
    return (0.25 + 0.75 * fil) * (0.3 + 0.7 * band);
}

vec3 lampOf(vec3 n, vec3 rel, vec3 lampPos)
{
    vec3 d = rel - lampPos;
    float L = max(length(d), 0.05);
    vec3 dn = d / L;
    float cone = pow(max(dot(dn, uLampDir), 0.0), 16.0);
    float ndl = max(dot(n, -dn), 0.0);
    return vec3(1.0, 0.92, 0.78) * 4.5 * cone * ndl / (1.0 + 0.09 * L * L) * exp(-1.5 * L * uFogK);
}

vec3 lamps(vec3 n, vec3 rel)
{
    return (lampOf(n, rel, uLampPos0) + lampOf(n, rel, uLampPos1)) * uLampOn;
}

// The light of the floor, rocks, worms and flora.
vec3 shadeGround(vec3 alb, vec3 n, vec3 pos, vec3 rel, float dist)
{
    float ndl = max(dot(n, uLight), 0.0);
    float caus = mix(1.0, caustic(pos.xz), 0.8 * exp(-dist / 24.0));
    vec3 sun = vec3(0.72, 0.96, 0.86) * 1.35 * (0.55 + 0.45 * caus);
    vec3 amb = vec3(0.09, 0.25, 0.30) * (0.55 + 0.45 * n.y);
    return alb * (amb + sun * ndl + lamps(n, rel));
}
#endif
