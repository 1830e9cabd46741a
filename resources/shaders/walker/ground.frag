// The moss ground: normals from the height map bent by two scales of detail, soil and moss by the
// map's moss channel, footprints pressed into it, lit by the mushrooms' light map, the sky and the
// sun.
#include "walker/common.glsl"
#include "walker/light.glsl"

uniform sampler2D uDetail; // slope x, slope z, height
uniform vec4 uPrint[12];   // x, z, start time, radius

in vec2 vOff;
in float vHeight;
out vec4 fragColour;

void main()
{
    vec3 rel = vec3(vOff.x, vHeight - uCamY, vOff.y);
    float d = length(rel);

    float hx = groundAt0(vOff + vec2(2.0, 0.0)) - groundAt0(vOff - vec2(2.0, 0.0));
    float hz = groundAt0(vOff + vec2(0.0, 2.0)) - groundAt0(vOff - vec2(0.0, 2.0));
    vec3 n = normalize(vec3(-hx, 4.0, -hz));
    vec2 world = uCamXZ + vOff;
    vec3 coarse = texture(uDetail, world / 2.3).xyz * 2.0 - 1.0;
    vec3 fine = texture(uDetail, world / 0.41).xyz * 2.0 - 1.0;
    vec2 bend = coarse.xy * 0.45 * exp(-d / 70.0) + fine.xy * 0.3 * exp(-d / 20.0);
    n = normalize(n + vec3(-bend.x, 0.0, -bend.y));

    float moss = groundMapAt0(vOff).b;
    vec3 albedo = mix(vec3(0.17, 0.10, 0.15), vec3(0.10, 0.16, 0.13), smoothstep(0.35, 0.7, moss));
    albedo *= 0.85 + 0.3 * (coarse.z * 0.5 + 0.5);

    float press = 0.0;
    for (int i = 0; i < 12; ++i)
    {
        vec4 print = uPrint[i];
        float age = uTime - print.z;
        if (age < 0.0 || age > 60.0)
            continue;
        float inside = 1.0 - smoothstep(0.55 * print.w, print.w, length(print.xy - uCamXZ - vOff));
        float life = smoothstep(0.0, 0.15, age) * (1.0 - smoothstep(40.0, 60.0, age));
        press = max(press, 0.55 * inside * life);
    }
    albedo *= 1.0 - press;

    vec3 glow = lightAt(vOff);
    vec3 toEye = -rel / max(d, 1e-4);
    float grazing = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
    vec3 c = albedo * (glow * 3.2 * mix(0.55, 1.0, n.y) + ambientLight(n) * 2.6 + sunLight(n) * 1.5);
    c += grazing * (glow * 0.5 + uSkyHor * 0.4);
    fragColour = vec4(finish(applyFog(c, rel, vOff)), 1.0);
}
