// Tube worms: one instance per listed cell, a swaying tube with a bulb at its glowing tip; half of
// them shrink away across the thinning band.
#define HTEX(uv) textureLod(uHeight, uv, 0.0)
#include "fathomel/common.glsl"

in vec3 aPos; // x, z on the ring's unit circle, y the ring's height 0 .. 1
in ivec2 aCell;
uniform int uWormM;
uniform float uWormCell;
uniform vec2 uThin; // the band (m) across which thinned worms shrink away
uniform mat4 uViewProj;

out vec3 vNrm;
out vec3 vRel;
out vec3 vPos;
out float vT;
out float vSeed;
out vec3 vTip;

void reject()
{
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    vNrm = vec3(0.0);
    vRel = vec3(0.0);
    vPos = vec3(0.0);
    vT = 0.0;
    vSeed = 0.0;
    vTip = vec3(0.0);
}

void main()
{
    float T = uTime;
    ivec2 c = (aCell + 8 * uWormM) % uWormM;
    vec2 pr = (vec2(aCell) + vec2(hcell(c, 31), hcell(c, 32))) * uWormCell - uCamCell;
    vec4 a, b, cc;
    float gh = floorH(pr, a, b, cc);
    float field = smoothstep(0.58, 0.72, a.b) * smoothstep(0.42, 0.7, cc.g);
    if (hcell(c, 33) > 0.35 * field || smoothstep(0.70, 0.92, cc.a) > 0.3)
    {
        reject();
        return;
    }
    float seed = hcell(c, 34);
    float H = mix(0.4, 2.8, pow(hcell(c, 35), 2.2));
    if (hcell(c, 37) < 0.5)
        H *= clamp((uThin.y - length(pr - uCamFrac)) / (uThin.y - uThin.x), 0.0, 1.0);
    float R = H * mix(0.028, 0.05, hcell(c, 36));
    float t = aPos.y;
    float phase = 6.2831853 * seed;
    vec2 curl = vec2(0.22 + 0.10 * sin(0.7 * T + phase), 0.08 * cos(0.9 * T + 1.3 * phase)) * H;
    vec2 lat = curl * t * t + 0.04 * H * vec2(sin(2.1 * T + phase + 4.0 * t), cos(1.7 * T + phase)) * t;
    float taper = 1.0 - 0.55 * t;
    float bulb = smoothstep(0.80, 0.90, t) * (1.0 - smoothstep(0.92, 1.0, t));
    float rr = t > 0.999 ? 0.0 : R * (taper + 0.9 * bulb);
    vec3 lp = vec3(aPos.x * rr + lat.x, t * H, aPos.z * rr + lat.y);
    vec3 p = vec3(pr.x + lp.x, gh + lp.y - 0.05, pr.y + lp.z);
    vNrm = normalize(vec3(aPos.x, 0.25 - 0.5 * bulb, aPos.z));
    vPos = p;
    vRel = p - uCamRel;
    vT = t;
    vSeed = seed;
    vTip = seed < 0.5 ? vec3(1.0, 0.55, 0.18) : vec3(0.3, 0.95, 1.0);
    gl_Position = uViewProj * vec4(p, 1.0);
}
