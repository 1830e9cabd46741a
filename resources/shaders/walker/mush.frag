// The mushrooms' surfaces: pale stems glowing toward the top, caps with hash spots and veins
// glowing in their hue, gills glowing in 24 to 44 lamellae; lit, fogged and finished.
#include "walker/common.glsl"
#include "walker/light.glsl"

in vec3 vRel;
in vec3 vNormal;
in vec2 vUv;
in float vPart;
in float vHue;
in float vGlow;
in float vPhase;
in float vSeed;
out vec4 fragColour;

void main()
{
    vec3 n = normalize(vNormal);
    float d = length(vRel);
    vec3 toEye = -vRel / max(d, 1e-4);
    // Light the side that is seen: caps and gills are looked at from above and below.
    if (dot(n, toEye) < 0.0)
        n = -n;

    vec3 hue = palette(vHue);
    float g = glowOf(vGlow, vPhase, d);
    int seed = int(vSeed * 4096.0);
    vec3 base;
    vec3 emit;
    if (vPart < 0.5)
    {
        base = vec3(0.62, 0.58, 0.55);
        emit = hue * g * 0.3 * smoothstep(0.15, 1.0, vUv.x);
    }
    else if (vPart < 1.5)
    {
        vec2 grid = vec2(vUv.y * 16.0, vUv.x * 5.0);
        vec2 cell = floor(grid);
        float spotHash = hcell(ivec2(cell), seed);
        vec2 spotCentre = vec2(hcell(ivec2(cell), seed + 1), hcell(ivec2(cell), seed + 2)) * 0.5 + 0.25;
        float spot = step(0.7, spotHash) * (1.0 - smoothstep(0.12, 0.26, length(grid - cell - spotCentre)));
        float vein = pow(abs(sin((vUv.y + 0.02 * sin(vUv.x * 9.0 + vSeed * 6.0)) * PI * 22.0)), 30.0) * (1.0 - vUv.x) * 0.6;
        base = mix(hue * 0.3, vec3(0.9, 0.86, 0.8), spot);
        emit = hue * g * (0.5 + 0.7 * spot + vein);
    }
    else
    {
        float lamellae = 24.0 + floor(21.0 * hs(seed, 7));
        float gill = pow(0.5 + 0.5 * cos(vUv.y * 2.0 * PI * lamellae), 6.0);
        base = hue * 0.2;
        emit = hue * g * (0.35 + 1.0 * gill) * (0.5 + 0.5 * vUv.x);
    }
    vec3 c = base * (ambientLight(n) * 2.2 + sunLight(n) * 1.3 + lightAt(vRel.xz) * 1.6) + emit;
    fragColour = vec4(finish(applyFog(c, vRel, vRel.xz)), 1.0);
}
