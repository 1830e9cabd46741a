// A worm's tube, lit from the rim, and its tip pulsing brighter with each attack.
#define HTEX(uv) texture(uHeight, uv)
#include "fathomel/light.glsl"

in vec3 vNrm;
in vec3 vRel;
in vec3 vPos;
in float vT;
in float vSeed;
in vec3 vTip;
out vec4 fragColor;

void main()
{
    vec3 n = normalize(vNrm);
    float dist = length(vRel);
    vec3 V = vRel / max(dist, 1e-4);
    vec3 albedo = mix(vec3(0.42, 0.22, 0.46), vec3(0.70, 0.48, 0.62), vT);
    vec3 col = shadeGround(albedo, n, vPos, vRel, dist) + albedo * uFogLevel * 0.5;
    float rim = sq(max(1.0 - abs(dot(n, V)), 0.0));
    col += vTip * rim * 0.25 + albedo * rim * 0.4;
    float pulse = 0.6 + 0.4 * sin(1.9 * uTime + 40.0 * vSeed);
    float tip = smoothstep(0.78, 0.9, vT) * exp(-dist / 30.0) * (vSeed > 0.3 ? 1.0 : 0.15);
    col += vTip * tip * (0.9 + 0.8 * pulse) * (0.6 + 0.4 * rim) * hitK(dist);
    fragColor = vec4(applyFog(col, dist, V), 1.0);
}
