// Seam: the snow is not drawn yet; every vertex lies outside the clip volume, with the inputs the
// flakes will read.
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

uniform mat4 uProj;
uniform vec2 uRes;
uniform float uTravel, uSpeed, uSnow, uCount;
uniform vec3 uSunV, uLavaEnv;

out vec4 vColour;
out vec2 vUV;

void main()
{
    vColour = vec4(0.0);
    vUV = vec2(0.0);
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
