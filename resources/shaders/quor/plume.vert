// Seam: the particles of plumes, fountains and bursts are not drawn yet; every vertex lies outside
// the clip volume, with the inputs the particles will read.
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec4 aE0;
in vec4 aE1;
in vec4 aE2;

uniform mat4 uViewProj;
uniform vec3 uCamR, uCamU;
uniform float uThinF;
uniform sampler2D uHist;

out vec4 vColour;
out vec2 vUV;

void main()
{
    vColour = vec4(0.0) * (aE0 + aE1 + aE2 + uThinF);
    vUV = vec2(0.0);
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
