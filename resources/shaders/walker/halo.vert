// The halos: a camera-facing quad at 0.72 x size above each mushroom's foot, breathing, pulled
// toward the eye so it is not cut by its own cap.
#include "walker/common.glsl"

in vec4 aI0; // x, z, size, rotation
in vec4 aI1; // hue, phase, glow, lean
uniform mat4 uView;
uniform mat4 uProj;
uniform float uFogK;

out vec2 vQ;
out vec3 vColour;

void main()
{
    vec2 corner = QUAD_CORNERS[gl_VertexID % 6];
    float size = aI0.z;
    vec2 centre = aI0.xy - uCamXZ;
    vec3 rel = vec3(centre.x, groundAt0(centre) + 0.72 * size, centre.y);
    vec4 v = uView * vec4(rel, 1.0);
    float radius = size * (0.55 + 0.30 * uBreath) + 0.25;
    float pull = min(0.7 * radius, 0.5 * max(-v.z, 0.0));
    v.xyz -= normalize(v.xyz) * pull;
    v.xy += corner * radius;
    gl_Position = uProj * v;
    float d = length(rel - vec3(0.0, uCamY, 0.0));
    vQ = corner;
    vColour = palette(aI1.x) * glowOf(aI1.z, aI1.y, d) * 0.32 * exp(-0.8 * d * uFogK);
}
