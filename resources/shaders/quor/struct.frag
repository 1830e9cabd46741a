// Seam: a plain form of the hardware until its own shading is written: a grey of the material,
// lit and shadowed.
#include "quor/ftex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 vPos;
in vec3 vN;
flat in float vMat;
flat in float vSeed;
in vec3 vLoc;

out vec4 fragColour;

void main()
{
    vec3 n = normalize(vN);
    if (dot(n, vPos - uCamRel) > 0.0)
        n = -n;
    vec3 albedo = vec3(0.50 + 0.03 * vMat, 0.50, 0.48);
    fragColour = vec4(lightAll(albedo, n, vPos, sunShadow(vPos, n)), 1.0);
}
