// The floor's sand, ripples, grit and rocky slopes under caustics, with specks of living sand that
// an attack wakes.
#define HTEX(uv) texture(uHeight, uv)
#include "fathomel/light.glsl"

uniform sampler2D uDetail; // ripples (rgb: slope x, slope z, shade)
uniform vec2 uDetOff0;
uniform vec2 uDetOff1;

in vec3 vPos;
in vec3 vNrm;
in vec4 vB;
in vec4 vC;
out vec4 fragColor;

void main()
{
    float T = uTime;
    vec3 rel = vPos - uCamRel;
    float dist = length(rel);
    vec3 V = rel / max(dist, 1e-4);
    vec3 n = normalize(vNrm);
    vec3 d1 = texture(uDetail, uDetOff0 + vPos.xz / 2.6).rgb * 2.0 - 1.0;
    vec3 d2 = texture(uDetail, uDetOff1 + vPos.xz / 0.7).rgb * 2.0 - 1.0;
    float df1 = exp(-dist / 38.0);
    float df2 = exp(-dist / 11.0);
    n = normalize(n + vec3(d1.x, 0.0, d1.y) * 0.55 * df1 + vec3(d2.x, 0.0, d2.y) * 0.30 * df2);
    float slope = 1.0 - n.y;
    vec3 sand = mix(vec3(0.78, 0.68, 0.76), vec3(0.84, 0.78, 0.70), vB.r);
    vec3 rockColour = vec3(0.13, 0.11, 0.18);
    float rockM = clamp(smoothstep(0.22, 0.50, slope) + 0.9 * smoothstep(0.72, 0.92, vC.a), 0.0, 1.0);
    vec3 albedo = mix(sand, rockColour, rockM) * (1.0 + 0.14 * d1.z * df1 + 0.12 * d2.z * df2);
    vec3 col = shadeGround(albedo, n, vPos, rel, dist) + vec3(0.05, 0.22, 0.18) * rockM * (0.5 + 0.5 * d1.z) * 0.35;

    vec2 cellP = vPos.xz * 2.5;
    ivec2 ci = ivec2(floor(cellP + uCamCell * 2.5));
    float hsp = hcell(ci, 77);
    float hk = hitK(dist);
    if (hsp > 0.975 - 0.017 * (hk - 1.0))
    {
        vec2 off = vec2(hcell(ci, 78), hcell(ci, 79));
        float r = length(fract(cellP) - off);
        float glow = sq(max(0.0, 1.0 - 7.0 * r)) * (0.55 + 0.45 * sin(1.7 * T + 200.0 * hsp)) * exp(-dist / 22.0);
        col += vec3(0.35, 1.0, 0.95) * glow * 1.6 * hk * (1.0 - rockM);
    }
    fragColor = vec4(applyFog(col, dist, V), 1.0);
}
