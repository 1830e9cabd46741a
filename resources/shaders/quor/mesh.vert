// The models of the finds, z-up in their files: turned y-up, then placed, turned, scaled and leaned
// by the draw's matrix.
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 aPos;
in vec3 aNrm;
in vec2 aUV;
in vec3 aCol;
in float aKind;
in float aTex;

uniform mat4 uViewProj;
uniform float uShadowPass;
uniform vec3 uMeshAt;
uniform mat3 uMeshRot;

out vec3 vPos;
out vec3 vN;
out vec3 vCol;
flat out float vKind;

void main()
{
    vec3 p = vec3(aPos.x, aPos.z, -aPos.y);
    vec3 n = vec3(aNrm.x, aNrm.z, -aNrm.y);
    vPos = uMeshAt + uMeshRot * p;
    vN = uMeshRot * n;
    vCol = aCol;
    vKind = floor(aKind + 0.5);
    gl_Position = uShadowPass > 0.5 ? uViewProj * vec4(vPos, 1.0) : project(uViewProj, vPos);
}
