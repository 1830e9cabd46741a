// Flora of five kinds (fans, bushes, anemones, kelp, polyps): one instance per listed cell within
// 70 m, swaying in the current from +x; tentacles close when the craft comes near or pushes a bow
// wave at speed.
#define HTEX(uv) textureLod(uHeight, uv, 0.0)
#include "fathomel/common.glsl"

in vec3 aPos;
in vec3 aNrm;
in vec3 aCol;
in vec2 aUV;
in float aFlag; // motion (0 rigid, 1 sways, 2 tentacle), plus 10 when it glows
in ivec2 aCell;
uniform int uFloraM;
uniform float uFloraCell;
uniform float uFloraKind; // 0 fans, 1 bushes, 2 anemones, 3 kelp, 4 polyps
uniform float uFloraDensity;
uniform vec2 uFloraSize;
uniform float uSpeed; // the craft's, m/s
uniform vec2 uThin;
uniform mat4 uViewProj;

out vec3 vNrm;
out vec3 vRel;
out vec3 vPos;
out vec3 vCol;
out vec2 vUV;
out float vEmissive;
out float vSeed;

void reject()
{
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    vNrm = vec3(0.0);
    vRel = vec3(0.0);
    vPos = vec3(0.0);
    vCol = vec3(0.0);
    vUV = vec2(0.0);
    vEmissive = 0.0;
    vSeed = 0.0;
}

float fieldOf(int kind, vec4 a, vec4 b, vec4 c)
{
    if (kind == 0)
        return smoothstep(0.50, 0.60, b.g) * (1.0 - smoothstep(0.62, 0.72, b.g));
    if (kind == 1)
        return smoothstep(0.60, 0.75, a.r) * smoothstep(0.45, 0.65, c.b);
    if (kind == 2)
        return smoothstep(0.28, 0.40, b.g) * (1.0 - smoothstep(0.42, 0.50, b.g));
    if (kind == 3)
        return smoothstep(0.62, 0.72, b.r) * smoothstep(0.52, 0.75, c.g);
    return smoothstep(0.50, 0.65, c.r) * smoothstep(0.40, 0.60, b.b);
}

void main()
{
    float T = uTime;
    int kind = int(uFloraKind + 0.5);
    ivec2 c = (aCell + 8 * uFloraM) % uFloraM;
    vec2 pr = (vec2(aCell) + vec2(hcell(c, 41), hcell(c, 42))) * uFloraCell - uCamCell;
    float r0 = hcell(c, 43);
    float far = length(pr - uCamFrac);
    if (r0 > uFloraDensity || far > 70.0)
    {
        reject();
        return;
    }
    vec4 a, b, cc;
    float gh = floorH(pr, a, b, cc);
    if (r0 > fieldOf(kind, a, b, cc) * uFloraDensity || ((kind == 1 || kind == 2) && smoothstep(0.70, 0.92, cc.a) > 0.3))
    {
        reject();
        return;
    }
    float seed = hcell(c, 44);
    float H = mix(uFloraSize.x, uFloraSize.y, pow(hcell(c, 45), 1.5));
    if (hcell(c, 47) < 0.5)
        H *= clamp((uThin.y - far) / (uThin.y - uThin.x), 0.0, 1.0);
    float yaw = 6.2831853 * hcell(c, 46);
    float phase = 6.2831853 * seed;
    float emissive = aFlag >= 9.5 ? 1.0 : 0.0;
    float motion = aFlag - 10.0 * emissive;
    float v = aUV.y;
    vec3 lp = aPos;
    vec3 ln = aNrm;
    if (motion > 1.5)
    {
        float d = length(vec3(pr.x, gh, pr.y) - uCamRel);
        float curl = max(1.0 - smoothstep(2.5, 7.0, d), (1.0 - smoothstep(5.0, 14.0, d)) * smoothstep(3.0, 9.0, uSpeed));
        float k = curl * v;
        lp.xz *= 1.0 - 0.72 * k * v;
        lp.y = lp.y * (1.0 - 0.45 * k) + 0.05 * k;
        lp.xz += 0.05 * vec2(sin(2.6 * T + phase + 7.0 * v + 9.0 * aUV.x), cos(2.1 * T + 1.3 * phase + 6.0 * v)) * v * (1.0 - curl);
    }
    if (motion > 0.5)
    {
        vec2 lat = vec2(0.16 + 0.08 * sin(0.7 * T + phase), 0.06 * cos(0.9 * T + 1.3 * phase)) * v * v
                   + 0.03 * vec2(sin(2.3 * T + phase + 5.0 * v), cos(1.9 * T + phase)) * v;
        if (kind == 3)
            lat += 0.07 * vec2(sin(1.3 * T + phase + 6.0 * v), cos(1.1 * T + phase + 5.0 * v)) * v;
        lp.xz += lat;
    }
    lp *= H;
    float cy = cos(yaw), sy = sin(yaw);
    lp.xz = vec2(cy * lp.x - sy * lp.z, sy * lp.x + cy * lp.z);
    ln.xz = vec2(cy * ln.x - sy * ln.z, sy * ln.x + cy * ln.z);
    vec3 p = vec3(pr.x + lp.x, gh + lp.y - 0.03, pr.y + lp.z);
    vNrm = ln;
    vPos = p;
    vRel = p - uCamRel;
    vCol = aCol;
    vUV = aUV;
    vEmissive = emissive;
    vSeed = seed;
    gl_Position = uViewProj * vec4(p, 1.0);
}
