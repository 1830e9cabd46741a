// Seam: a plain form of the finds' models until their own shading is written: the model's own
// colours, lit and shadowed.
#include "quor/ftex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 vPos;
in vec3 vN;
in vec3 vCol;
flat in float vKind;

uniform float uMeshSeed;

out vec4 fragColour;

void main()
{
    vec3 n = normalize(vN);
    if (dot(n, vPos - uCamRel) > 0.0)
        n = -n;
    fragColour = vec4(lightAll(vCol, n, vPos, sunShadow(vPos, n)), 1.0);
}
