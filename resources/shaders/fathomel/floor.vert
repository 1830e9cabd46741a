// The floor: a 161 x 161 lattice ahead of the camera whose far part slides onto the coarse lattice
// of 2 x 2 cells across the morph band, without cracks or popping.
#define HTEX(uv) textureLod(uHeight, uv, 0.0)
#include "fathomel/common.glsl"

in vec2 aGrid; // lattice column, row (0 .. 160)
uniform vec2 uLvlOrigin; // the lattice's origin relative to uCamCell
uniform float uCellSize; // metres per lattice step
uniform vec2 uMorph;     // the band (m) across which odd points slide onto even ones
uniform mat4 uViewProj;

out vec3 vPos;
out vec3 vNrm;
out vec4 vB;
out vec4 vC;

void main()
{
    float k = clamp((length(uLvlOrigin + aGrid * uCellSize - uCamFrac) - uMorph.x) / (uMorph.y - uMorph.x), 0.0, 1.0);
    vec2 g = aGrid - mod(aGrid, 2.0) * k;
    vec2 pr = uLvlOrigin + g * uCellSize;
    vec4 a, b, c;
    float h = floorH(pr, a, b, c);
    vNrm = normalize(vec3(h - floorH(pr + vec2(1.5, 0.0)), 1.5, h - floorH(pr + vec2(0.0, 1.5))));
    vPos = vec3(pr.x, h, pr.y);
    vB = b;
    vC = c;
    gl_Position = uViewProj * vec4(vPos, 1.0);
}
