// Seam: the plume bodies are not drawn yet; every vertex lies outside the clip volume, with the
// inputs the bodies will read.
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec4 aV0;
in vec4 aV1;
in vec4 aV2;

uniform mat4 uViewProj;

out vec3 vWorld;
flat out vec4 vI0;
flat out vec4 vI1;
flat out vec4 vI2;

void main()
{
    vWorld = aV0.xyz;
    vI0 = aV0;
    vI1 = aV1;
    vI2 = aV2;
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
