// Thin, translucent flora lit from the side seen; fans cut into lace, kelp with amber edges, and
// glowing tips that flash with each attack.
#define HTEX(uv) texture(uHeight, uv)
#include "fathomel/light.glsl"

uniform float uFloraKind;

in vec3 vNrm;
in vec3 vRel;
in vec3 vPos;
in vec3 vCol;
in vec2 vUV;
in float vEmissive;
in float vSeed;
out vec4 fragColor;

void main()
{
    int kind = int(uFloraKind + 0.5);
    vec2 uv = vUV;
    if (kind == 0)
    {
        float hw = 0.5 * (0.22 + 0.78 * sqrt(max(uv.y, 0.0)));
        if (abs(uv.x - 0.5) > hw || uv.y > 0.93 + 0.07 * sin(60.0 * uv.x + 10.0 * vSeed))
            discard;
        vec2 q = vec2(uv.x - 0.5, uv.y + 0.08);
        float ang = atan(q.x, q.y);
        float veins = abs(sin(11.0 * ang + 4.0 * vSeed));
        float rings = abs(sin(34.0 * length(q) + 6.0 * vSeed));
        if (min(veins, rings) > 0.42 && uv.y > 0.08)
            discard;
    }
    float dist = length(vRel);
    vec3 V = vRel / max(dist, 1e-4);
    vec3 n = normalize(vNrm);
    if (dot(n, V) > 0.0)
        n = -n;
    vec3 nl = normalize(mix(n, vec3(0.0, 1.0, 0.0), 0.55));
    vec3 albedo = vCol;
    if (kind == 0)
        albedo = mix(albedo, 1.6 * albedo + vec3(0.15, 0.05, 0.1), uv.y * uv.y);
    if (kind == 3)
        albedo = mix(albedo, vec3(0.95, 0.65, 0.25), smoothstep(0.38, 0.5, abs(uv.x - 0.5)));
    vec3 col = shadeGround(albedo, nl, vPos, vRel, dist) + albedo * uFogLevel * 0.45;
    float rim = sq(max(1.0 - abs(dot(n, V)), 0.0));
    col += albedo * rim * 0.5;
    float pulse = 0.6 + 0.4 * sin(1.7 * uTime + 50.0 * vSeed + 4.0 * uv.y);
    col += vCol * vEmissive * (1.2 + pulse) * exp(-dist / 35.0) * hitK(dist);
    fragColor = vec4(applyFog(col, dist, V), 1.0);
}
