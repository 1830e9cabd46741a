// The rocks: one mesh per size class, each instance scaled, turned about the vertical and set on the
// ground. Projected with the moon's curvature, flat in shadow passes.
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 aPos;
in vec3 aNrm;
in vec4 aR0; // x, y, z relative; yaw
in vec4 aR1; // scale x, y, z; tint

uniform mat4 uViewProj;
uniform float uShadowPass;

out vec3 vPos;
out vec3 vN;
out float vTint;

void main()
{
    vec3 p = aPos * aR1.xyz;
    vec3 n = aNrm / aR1.xyz;
    float c = cos(aR0.w);
    float s = sin(aR0.w);
    p = vec3(c * p.x - s * p.z, p.y, s * p.x + c * p.z);
    vN = vec3(c * n.x - s * n.z, n.y, s * n.x + c * n.z);
    vPos = aR0.xyz + p;
    vTint = aR1.w;
    gl_Position = uShadowPass > 0.5 ? uViewProj * vec4(vPos, 1.0) : project(uViewProj, vPos);
}
