// Seam: the plume bodies add nothing until their ray march is written.
#include "quor/ftex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 vWorld;
flat in vec4 vI0;
flat in vec4 vI1;
flat in vec4 vI2;

uniform sampler2D uNoise;
uniform sampler2D uHist;

out vec4 fragColour;

void main()
{
    discard;
}
