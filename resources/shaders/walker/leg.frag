// Brushed, plated grey metal lit from below by the mushrooms' light map, by the sky and the sun,
// with a rim in the light map's colour and an orange ring along the piece.
#include "walker/common.glsl"
#include "walker/light.glsl"

uniform float uRing; // where along the piece (0 .. 1) the ring sits; negative: none

in vec3 vRel;
in vec3 vNormal;
in vec2 vUv;
in vec3 vLocal;
out vec4 fragColour;

void main()
{
    vec3 n = normalize(vNormal);
    float d = length(vRel);
    vec3 toEye = -vRel / max(d, 1e-4);
    if (dot(n, toEye) < 0.0)
        n = -n;

    float around = atan(vLocal.z, vLocal.x) / (2.0 * PI) + 0.5;
    float brush = hs(int(around * 260.0), 17);
    float seam = smoothstep(0.0, 0.02, abs(fract(vUv.x * 5.0) - 0.5) - 0.46);
    float plate = 0.9 + 0.1 * hs(int(vUv.x * 5.0), 23);
    vec3 metal = vec3(0.36, 0.36, 0.38) * plate * (0.86 + 0.14 * brush) * (1.0 - 0.35 * seam);

    vec3 glow = lightAt(vRel.xz);
    vec3 below = glow * (0.5 - 0.5 * n.y) * 1.8;
    vec3 c = metal * (ambientLight(n) * 2.2 + sunLight(n) * 1.4 + below);
    c += uSunCol * pow(max(dot(reflect(-toEye, n), uSunDir), 0.0), 24.0) * 0.6;
    c += glow * pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.9;
    if (uRing >= 0.0)
    {
        float band = 1.0 - smoothstep(0.012, 0.03, abs(vUv.x - uRing));
        c = mix(c, vec3(1.0, 0.45, 0.08) * 1.6, band);
    }
    fragColour = vec4(finish(applyFog(c, vRel, vRel.xz)), 1.0);
}
