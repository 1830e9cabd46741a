// The walker's leg pieces, placed by their model matrix relative to the eye.
#include "walker/common.glsl"

in vec3 aPos;
in vec3 aNrm;
in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform mat4 uViewProj;

out vec3 vRel;
out vec3 vNormal;
out vec2 vUv;
out vec3 vLocal;

void main()
{
    vec4 at = uModel * vec4(aPos, 1.0);
    gl_Position = uViewProj * at;
    vRel = vec3(at.x, at.y - uCamY, at.z);
    vNormal = uNormal * aNrm;
    vUv = aUv;
    vLocal = aPos;
}
