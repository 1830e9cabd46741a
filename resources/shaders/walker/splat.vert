// The light map: a quad of radius 1.5 x size + 1 m around each mushroom, in the map of 240 m around
// the eye, carrying the mushroom's glow.
#include "walker/common.glsl"

in vec4 aI0; // x, z, size, rotation
in vec4 aI1; // hue, phase, glow, lean
uniform float uLmSize;
uniform float uLmScale;

out vec2 vQ;
out vec3 vColour;

void main()
{
    vec2 corner = QUAD_CORNERS[gl_VertexID % 6];
    float size = aI0.z;
    vec2 centre = aI0.xy - uCamXZ;
    vec2 at = centre + corner * (1.5 * size + 1.0);
    gl_Position = vec4(at / (0.5 * uLmSize) * uLmScale, 0.0, 1.0);
    vQ = corner;
    vColour = palette(aI1.x) * glowOf(aI1.z, aI1.y, length(centre)) * (0.8 + 0.3 * min(size / 6.0, 1.0));
}
