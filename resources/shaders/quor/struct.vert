// Seam: a plain form of the hardware until its own shading is written. Each instance is scaled,
// turned about the vertical and leant, then projected with the moon's curvature (flat in shadow
// passes).
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 aPos;
in vec3 aNrm;
in vec3 aAcross;
in float aMat;
in float aFlag;
in vec4 aI0; // x, y, z relative; yaw
in vec4 aI1; // scale; lean x; lean z; seed

uniform mat4 uViewProj;
uniform float uShadowPass;

out vec3 vPos;
out vec3 vN;
flat out float vMat;
flat out float vSeed;
out vec3 vLoc;

void main()
{
    vec3 p = aPos * aI1.x;
    float c = cos(aI0.w);
    float s = sin(aI0.w);
    p = vec3(c * p.x - s * p.z, p.y, s * p.x + c * p.z);
    vN = vec3(c * aNrm.x - s * aNrm.z, aNrm.y, s * aNrm.x + c * aNrm.z);
    float up = max(p.y, 0.0);
    p.xz += aI1.yz * up;
    p.y -= 0.5 * dot(aI1.yz, aI1.yz) * up;
    vPos = aI0.xyz + p;
    vMat = aMat + 0.0 * aFlag + 0.0 * aAcross.x;
    vSeed = aI1.w;
    vLoc = aPos;
    gl_Position = uShadowPass > 0.5 ? uViewProj * vec4(vPos, 1.0) : project(uViewProj, vPos);
}
