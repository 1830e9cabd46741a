// Boulders and spires: one instance per listed cell, drawn from two rock variants; a cell that
// holds no rock, or whose variant differs from the vertex's, is rejected before rasterisation.
#define HTEX(uv) textureLod(uHeight, uv, 0.0)
#include "fathomel/common.glsl"

in vec3 aPos;
in vec3 aNrm;
in ivec2 aCell;
uniform int uRockM;      // cell modulus: the pattern repeats every uRockM cells
uniform float uRockCell; // cell size (m)
uniform float uRockProb;
uniform vec2 uRockSize; // smallest, largest
uniform float uTall;    // 0 boulders, 1 spires
uniform mat4 uViewProj;

out vec3 vNrm;
out vec3 vRel;
out vec3 vPos;
out float vTint;
out float vLocalY;

void reject()
{
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    vNrm = vec3(0.0);
    vRel = vec3(0.0);
    vPos = vec3(0.0);
    vTint = 0.0;
    vLocalY = 0.0;
}

void main()
{
    ivec2 c = (aCell + 8 * uRockM) % uRockM;
    float r0 = hcell(c, 11);
    int cellVariant = hcell(c, 19) < 0.5 ? 0 : 1;
    if (r0 > uRockProb || cellVariant != gl_VertexID / 240)
    {
        reject();
        return;
    }
    vec2 pr = (vec2(aCell) + vec2(hcell(c, 12), hcell(c, 13))) * uRockCell - uCamCell;
    vec4 a, b, cc;
    float gh = floorH(pr, a, b, cc);
    bool spire = uTall > 0.5;
    float fieldOk = spire ? smoothstep(0.55, 0.7, b.r) : 1.0;
    if (r0 > uRockProb * fieldOk)
    {
        reject();
        return;
    }
    float s = mix(uRockSize.x, uRockSize.y, sq(hcell(c, 14)));
    float h15 = hcell(c, 15), h16 = hcell(c, 16), h17 = hcell(c, 17);
    vec3 sc = spire ? s * vec3(0.22 + 0.12 * h15, 1.0 + 0.9 * h16, 0.22 + 0.12 * h17) : s * vec3(0.7 + 0.6 * h15, 0.5 + 0.5 * h16, 0.7 + 0.6 * h17);
    float yaw = 6.2831853 * hcell(c, 18);
    float cy = cos(yaw), sy = sin(yaw);
    vec3 lp = aPos * sc;
    vec3 ln = normalize(aNrm / sc);
    lp.xz = vec2(cy * lp.x - sy * lp.z, sy * lp.x + cy * lp.z);
    ln.xz = vec2(cy * ln.x - sy * ln.z, sy * ln.x + cy * ln.z);
    float sink = (spire ? 0.55 : 0.3) * sc.y;
    vec3 p = vec3(pr.x + lp.x, gh + lp.y - sink, pr.y + lp.z);
    vNrm = ln;
    vPos = p;
    vRel = p - uCamRel;
    vTint = hcell(c, 20);
    vLocalY = (lp.y - sink) / max(sc.y, 0.01);
    gl_Position = uViewProj * vec4(p, 1.0);
}
