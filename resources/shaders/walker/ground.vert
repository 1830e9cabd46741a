// The moss ground: a disc of rings around the eye whose vertices take their height from the map.
#include "walker/common.glsl"

in vec2 aOff; // offset from the eye (x, z)
uniform mat4 uViewProj;

out vec2 vOff;
out float vHeight;

void main()
{
    float height = groundAt0(aOff);
    vOff = aOff;
    vHeight = height;
    gl_Position = uViewProj * vec4(aOff.x, height, aOff.y, 1.0);
}
