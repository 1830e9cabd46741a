// The roadside hardware from the built-in structure meshes: each instance scaled, turned about the
// vertical and leaned. Thin far bars widen so that they never look thinner than about 1.2 pixels,
// except in shadow passes, which project flat.
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 aPos;
in vec3 aNrm;
in vec3 aAcross; // the direction a thin bar may widen in
in float aMat;
in float aFlag;
in vec4 aI0; // x, y, z relative; yaw
in vec4 aI1; // scale; lean x; lean z; seed

uniform mat4 uViewProj;
uniform float uShadowPass;
uniform float uPxAng; // a pixel's angle (rad)

out vec3 vPos;
out vec3 vN;
flat out float vMat;
flat out float vSeed;
out vec3 vLoc;

vec3 yawed(vec3 v, float c, float s)
{
    return vec3(c * v.x - s * v.z, v.y, s * v.x + c * v.z);
}

void main()
{
    float c = cos(aI0.w);
    float s = sin(aI0.w);
    vec3 p = aPos * aI1.x;
    float dist = length(aI0.xyz + yawed(p, c, s) - uCamRel);
    if (length(aAcross) >= 0.5 && uShadowPass <= 0.5)
        p += aAcross * max(0.0, 1.2 * uPxAng * dist - 0.12) * 0.5;
    p = yawed(p, c, s);
    float up = max(p.y, 0.0);
    p.xz += aI1.yz * up;
    p.y -= 0.5 * dot(aI1.yz, aI1.yz) * up;
    vPos = aI0.xyz + p;
    vN = yawed(aNrm, c, s);
    vMat = aMat;
    vSeed = aI1.w;
    vLoc = aPos;
    gl_Position = uShadowPass > 0.5 ? uViewProj * vec4(vPos, 1.0) : project(uViewProj, vPos);
}
