// The falling snow before the rover's windscreen, in camera space (metres): each flake is a streak
// of a 0.02 s exposure drawn as a quad in output pixels, lit by the Sun, Jupiter, the lava's glow and
// the rover's lamps, with a glint as a facet turns to the Sun. Flakes above uSnow · uCount are
// dropped, the last 6 % fading in.
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

uniform mat4 uProj;   // the projection alone
uniform vec2 uRes;    // the output's size in pixels
uniform float uTravel; // the rover's travel (m)
uniform float uSpeed;  // its speed (m/s)
uniform float uSnow;   // how much snow falls, 0..1
uniform float uCount;  // flakes at full snow
uniform vec3 uSunV;    // the Sun in camera space
uniform vec3 uLavaEnv; // the lava's ambient light

out vec4 vColour;
out vec2 vUV;

vec2 toPixels(vec3 p, vec2 hres)
{
    vec4 clip = uProj * vec4(p, 1.0);
    return clip.xy / clip.w * hres;
}

void main()
{
    int i = gl_VertexID / 6;
    int ci = gl_VertexID - 6 * i;
    vec2 corner = vec2(ci == 1 || ci == 2 || ci == 4 ? 1.0 : 0.0, ci == 2 || ci == 4 || ci == 5 ? 1.0 : 0.0);
    vUV = corner;

    uint flake = uint(i);
    float r1 = hs(flake, 1u);
    float r2 = hs(flake, 2u);
    float r3 = hs(flake, 3u);
    float r4 = hs(flake, 4u);
    float r5 = hs(flake, 5u);
    float fadeIn = clamp((uSnow * uCount - float(i)) / (0.06 * uCount), 0.0, 1.0);
    if (fadeIn <= 0.0)
    {
        vColour = vec4(0.0);
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        return;
    }

    // Flakes stream past as the rover travels.
    float fall = 2.2 + 1.6 * r4;
    float z = fract(r3 - uTravel / 40.0) * 40.0 + 0.8;
    float y = fract(r2 - uTime * fall / 14.0) * 14.0 - 6.0;
    vec3 P = vec3((2.0 * r1 - 1.0) * 24.0 * (0.3 + 0.7 * z / 40.0), y, -z);
    vec3 P2 = P + vec3(0.0, fall * 0.02, min(uSpeed * 0.02, z - 0.4));

    vec2 hres = uRes * 0.5;
    vec2 pa = toPixels(P, hres);
    vec2 pb = toPixels(P2, hres);
    float L = length(pb - pa);
    float size = (0.012 + 0.026 * r5 * r5) / z * hres.y / 0.633;
    float coverage = min(1.0, size / 0.9);
    size = max(size, 0.9);
    vec2 along = L > 0.001 ? (pb - pa) / L : vec2(1.0, 0.0);
    vec2 across = vec2(-along.y, along.x);
    vec2 pixel = corner.x > 0.5 ? pb + along * size : pa - along * size;
    pixel += across * size * (2.0 * corner.y - 1.0);
    gl_Position = vec4(pixel / hres, 0.0, 1.0);

    float glint = pow(max(sin(uTime * (2.0 + 5.0 * r5) + 60.0 * r4), 0.0), 30.0);
    vec2 off = vec2(P.x, P.y + 1.0) / max(-P.z, 0.5);
    float beam = (1.0 - smoothstep(0.22, 0.42, length(off * vec2(0.8, 1.3)))) / (1.0 + sq(z / 16.0));
    vec3 lit = uSunCol * uSunK * quorTerm(uCamRel) * (0.55 + 0.9 * max(dot(normalize(P), uSunV), 0.0) + 5.0 * glint) + 1.2 * uJupShine
               + uLavaEnv * (1.5 + 4.0 * glint) + vec3(0.75, 0.80, 0.90) * beam * (1.3 + 4.0 * glint) + vec3(0.010, 0.012, 0.018);

    float thin = 0.4 + 0.6 * min(1.0, 2.0 * size / max(L + 2.0 * size, 1.0));
    float near = 1.0 - smoothstep(6.0, 40.0, z);
    float A = fadeIn * (0.35 + 0.45 * r4) * smoothstep(0.8, 2.0, z) * (0.35 + 0.65 * near) * thin * coverage;
    vColour = vec4(vec3(0.96, 0.93, 0.78) * lit * A, 0.5 * A);
}
