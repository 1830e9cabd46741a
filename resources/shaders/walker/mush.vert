// The instanced mushrooms: a unit-size mesh scaled by each mushroom's size, caps swelling with the
// breath, small ones crushed under fresh footprints, bent by their lean, turned by their rotation
// and stood on the ground at their foot.
#include "walker/common.glsl"

in vec3 aPos;
in vec3 aNrm;
in vec2 aUv;
in float aPart; // 0 stem, 1 cap top, 2 gills
in vec4 aI0;    // x, z, size, rotation
in vec4 aI1;    // hue, phase, glow, lean
uniform mat4 uViewProj;
uniform vec4 uPrint[12]; // x, z, start time, radius

out vec3 vRel; // from the eye
out vec3 vNormal;
out vec2 vUv;
out float vPart;
out float vHue;
out float vGlow;
out float vPhase;
out float vSeed;

void main()
{
    float size = aI0.z;
    vec2 centre = aI0.xy - uCamXZ;

    float crush = 0.0;
    if (size < 1.3)
    {
        for (int i = 0; i < 12; ++i)
        {
            vec4 print = uPrint[i];
            float age = uTime - print.z;
            if (age < 0.0 || age > 60.0)
                continue;
            float inside = 1.0 - smoothstep(0.5 * print.w, print.w, length(centre - (print.xy - uCamXZ)));
            crush = max(crush, inside * smoothstep(0.0, 0.12, age));
        }
    }

    vec3 p = aPos;
    vec3 n = aNrm;
    float swell = aPart > 0.5 ? 1.0 + 0.05 * uBreath : 1.0;
    p.xz *= swell * (1.0 + 0.4 * crush);
    p.y *= 1.0 - 0.82 * crush;
    // The lean bends the stem: the sideways offset grows with the square of the height.
    float lean = aI1.w;
    p.x += lean * p.y * p.y;
    n = normalize(vec3(n.x - 2.0 * lean * max(p.y, 0.0) * n.y, n.y, n.z));
    float c = cos(aI0.w), s = sin(aI0.w);
    mat2 turn = mat2(c, s, -s, c);
    p.xz = turn * p.xz;
    n.xz = turn * n.xz;

    vec3 rel = vec3(centre.x, groundAt0(centre), centre.y) + p * size;
    gl_Position = uViewProj * vec4(rel, 1.0);
    vRel = vec3(rel.x, rel.y - uCamY, rel.z);
    vNormal = n;
    vUv = aUv;
    vPart = aPart;
    vHue = aI1.x;
    vGlow = aI1.z * (1.0 - 0.7 * crush);
    vPhase = aI1.y;
    vSeed = fract(aI1.y * 0.1591549 * 61.0);
}
