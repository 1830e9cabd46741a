// The world's light: the Sun (or the ground light's key), Jupiter, the moon's own airglow, the lava,
// the rover's lamps, the hardware's work lights, the last bass hit, the two shadow cascades and the
// moon's terminator. Included after common.glsl.
#ifndef QUOR_LIGHT_GLSL
#define QUOR_LIGHT_GLSL

uniform vec3 uSun;       // the key light's way, toward it
uniform vec3 uSunCol;
uniform float uSunK;     // how much of it shows
uniform vec3 uJup;
uniform vec3 uJupShine;  // Jupiter's light on the moon, its phase included
uniform float uDark;     // 1 at night or in Jupiter's shadow
uniform vec4 uTerm;      // the key's elevation, its way (x, z), its disc's half width
uniform vec3 uAirglow;
uniform vec4 uPL[4];     // lava lights: position and reach
uniform vec4 uPLC[4];    // colour and strength
uniform int uPLN;
uniform vec4 uLamps;     // the rover's place (x, z) and its way (x, z)
uniform vec4 uSL[6];     // work lights: place and reach
uniform int uSLN;
uniform vec3 uSLC;       // their colour times strength
uniform vec4 uSLBox;     // the box all their pools lie in: x, z min, x, z max
uniform vec2 uHitT;      // the last bass hit's age (s) and strength
uniform highp sampler2DShadow uSh0;
uniform highp sampler2DShadow uSh1;
uniform mat4 uShM0, uShM1; // relative position to each cascade's unit cube
uniform vec4 uShK;         // the cascades' normal offsets (m) and depth biases
uniform float uShOn;

const float TERM_Y0 = -10.0;

float hitGlow()
{
    if (uHitT.y <= 0.0 || uHitT.x > 9.0)
        return 0.0;
    return uHitT.y * (exp(-uHitT.x / 0.25) + 0.5 * exp(-uHitT.x / 1.5));
}

// The moon's own terminator seen from p: a point toward the key sees it higher, and a point high
// above the datum sees past the horizon.
float quorTerm(vec3 p)
{
    float e = uTerm.x + dot(p.xz - uCamRel.xz, uTerm.yz) / QUOR_R + sqrt(2.0 * max(p.y - TERM_Y0, 0.0) / QUOR_R);
    return smoothstep(-uTerm.w, uTerm.w, e);
}

// 1 lit, 0 shadowed: the near cascade where it reaches, fading into the far one toward its edge,
// the terminator over all.
float sunShadow(vec3 p, vec3 n)
{
    if (uShOn < 0.5)
        return quorTerm(p);
    vec3 q0 = (uShM0 * vec4(p + n * uShK.x, 1.0)).xyz;
    float m0 = max(abs(q0.x - 0.5), abs(q0.y - 0.5));
    float s0 = 1.0;
    float s1 = 1.0;
    if (m0 < 0.5 && q0.z < 1.0)
        s0 = texture(uSh0, vec3(q0.xy, q0.z - uShK.z));
    float w0 = 1.0 - smoothstep(0.40, 0.48, m0);
    if (w0 < 1.0)
    {
        vec3 q1 = (uShM1 * vec4(p + n * uShK.y, 1.0)).xyz;
        if (abs(q1.x - 0.5) < 0.5 && abs(q1.y - 0.5) < 0.5 && q1.z < 1.0)
            s1 = texture(uSh1, vec3(q1.xy, q1.z - uShK.w));
    }
    return mix(s1, s0, w0) * quorTerm(p);
}

vec3 lavaLight(vec3 p, vec3 n)
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i)
    {
        if (i >= uPLN)
            break;
        vec3 L = uPL[i].xyz - p;
        float d2 = dot(L, L);
        sum += uPLC[i].rgb * uPLC[i].w * (0.15 + 0.85 * max(dot(n, L / sqrt(d2 + 0.001)), 0.0)) / (1.0 + d2 / sq(uPL[i].w));
    }
    return sum;
}

// The rover's lamps: a soft cone ahead out to some 60 m.
float lampsAt(vec3 p)
{
    vec2 q = p.xz - uLamps.xy;
    float d = length(q);
    float along = dot(q, uLamps.zw);
    float below = p.y <= uCamRel.y + 6.0 ? 1.0 : 0.0;
    return smoothstep(0.55, 0.9, along / max(d, 0.001)) * smoothstep(2.0, 8.0, along) / (1.0 + sq(d / 24.0)) * below;
}

vec3 siteLight(vec3 p, vec3 n)
{
    if (uSLN == 0 || p.x < uSLBox.x || p.z < uSLBox.y || p.x > uSLBox.z || p.z > uSLBox.w)
        return vec3(0.0);
    float sum = 0.0;
    for (int i = 0; i < 6; ++i)
    {
        vec3 L = uSL[i].xyz - p;
        float d2 = dot(L, L);
        float R2 = sq(uSL[i].w);
        if (d2 > 6.25 * R2)
            continue;
        sum += (0.2 + 0.8 * max(dot(n, L / sqrt(d2 + 0.001)), 0.0)) / (1.0 + d2 / R2) * (1.0 - smoothstep(1.5 * R2, 6.25 * R2, d2));
    }
    return sum * uSLC;
}

// Matte light with no sky term: what no light reaches is black.
vec3 lightAll(vec3 albedo, vec3 n, vec3 p, float sh)
{
    vec3 sun = uSunCol * uSunK * max(dot(n, uSun), 0.0) * sh;
    vec3 jup = uJupShine * (0.35 + 0.65 * max(dot(n, uJup), 0.0));
    return albedo * (sun + jup + uAirglow * (0.6 + 0.4 * n.y) + lavaLight(p, n) + vec3(0.75, 0.80, 0.90) * 0.22 * lampsAt(p) + siteLight(p, n));
}
#endif
