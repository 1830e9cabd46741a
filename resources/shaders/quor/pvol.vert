// A plume's body: the convex box of twelve corners on three levels that holds everything of the
// plume (the canopy's shell with its grazing thickness, the column and the curtain, with margins);
// the fragment shader traces the volumes inside it.
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec4 aV0; // vent x, y, z relative; plume height H
in vec4 aV1; // ring radius R; dust tint; history row; seed
in vec4 aV2; // foot glow; flight time Tf (s); two values not read

uniform mat4 uViewProj;

out vec3 vWorld;
flat out vec4 vI0;
flat out vec4 vI1;
flat out vec4 vI2;

const int CORNERS[60] = int[60](0, 1, 3, 0, 3, 2, 8, 11, 9, 8, 10, 11, 0, 2, 6, 0, 6, 4, 1, 7, 3, 1, 5, 7, 0, 5, 1, 0, 4, 5, 2, 3, 7, 2, 7, 6,
                                4, 6, 10, 4, 10, 8, 5, 11, 7, 5, 9, 11, 4, 9, 5, 4, 8, 9, 6, 7, 11, 6, 11, 10);

void main()
{
    int c = CORNERS[gl_VertexID % 60];
    int level = c / 4;
    float R = aV1.x;
    float H = aV0.w;
    float halfWidth = level < 2 ? 1.04 * R : 0.554 * R;
    float height = level == 0 ? -8.0 : (level == 1 ? 0.25 * H : 1.06 * H);
    vec2 sides = vec2((c & 1) != 0 ? 1.0 : -1.0, (c & 2) != 0 ? 1.0 : -1.0);
    vWorld = aV0.xyz + vec3(sides.x * halfWidth, height, sides.y * halfWidth);
    vI0 = aV0;
    vI1 = aV1;
    vI2 = aV2;
    gl_Position = project(uViewProj, vWorld);
}
