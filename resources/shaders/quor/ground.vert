// One ground level's grid vertex lifted to the ground, its outer ring morphed toward the next
// level's coarser grid ahead of the camera, projected with the moon's curvature (flat in shadow
// passes).
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec2 aGrid; // column, row

uniform vec2 uLvlOrigin;
uniform float uCellSize;
uniform vec4 uMorph; // centre x, z, where the morph starts and where it is whole (L∞, m)
uniform vec2 uCoarseOff;
uniform float uCoarse;
uniform vec2 uFwdXZ;
uniform mat4 uViewProj;
uniform float uShadowPass;

out vec3 vPos;
out vec3 vN;
out vec4 vA;
out vec4 vB;
out vec4 vC;
out float vD;

void main()
{
    vec2 pr = uLvlOrigin + aGrid * uCellSize;
    vec4 a, b, c, f;
    float d;
    float h0 = floorH(pr, a, b, c, f, d);
    vec2 r = pr - uCamRel.xz;
    float len = length(r);
    bool seen = len < 30.0 || dot(r, uFwdXZ) > 0.31 * len;
    float k = 0.0;
    if (seen)
        k = clamp((max(abs(pr.x - uMorph.x), abs(pr.y - uMorph.y)) - uMorph.z) / max(uMorph.w - uMorph.z, 1.0), 0.0, 1.0);
    float h = h0;
    if (k > 0.0)
    {
        vec2 g = (pr + uCoarseOff) / uCoarse;
        vec2 gi = floor(g);
        vec2 fr = g - gi;
        vec2 p00 = gi * uCoarse - uCoarseOff;
        float h00 = floorH(p00);
        float h10 = floorH(p00 + vec2(uCoarse, 0.0));
        float h01 = floorH(p00 + vec2(0.0, uCoarse));
        float h11 = floorH(p00 + vec2(uCoarse, uCoarse));
        h = mix(h0, mix(mix(h00, h10, fr.x), mix(h01, h11, fr.x), fr.y), k);
    }
    vPos = vec3(pr.x, h, pr.y);
    vA = a;
    vB = b;
    vC = c;
    vD = d;
    if (uShadowPass > 0.5)
    {
        vN = vec3(0.0, 1.0, 0.0);
        gl_Position = uViewProj * vec4(vPos, 1.0);
        return;
    }
    float e = max(0.5 * uCellSize, 0.4);
    vN = vec3(h0 - floorH(pr + vec2(e, 0.0)), e, h0 - floorH(pr + vec2(0.0, e)));
    gl_Position = project(uViewProj, vPos);
}
