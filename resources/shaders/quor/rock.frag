// Seam: a plain form of the rocks until their own shading is written: dark silicate, lit and
// shadowed.
#include "quor/ftex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 vPos;
in vec3 vN;
in float vTint;

out vec4 fragColour;

void main()
{
    vec3 n = normalize(vN);
    if (dot(n, vPos - uCamRel) > 0.0)
        n = -n;
    vec3 albedo = mix(vec3(0.17, 0.16, 0.13), vec3(0.30, 0.26, 0.19), fract(vTint));
    fragColour = vec4(lightAll(albedo, n, vPos, sunShadow(vPos, n)), 1.0);
}
