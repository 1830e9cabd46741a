// The rocks: black glass (tint 2 and above) or dark silicate, with a sulphur crust on the faces
// turned up unless the rock is glass.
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
    float t = fract(vTint);
    vec3 albedo = vTint >= 2.0 ? vec3(0.05) : mix(vec3(0.17, 0.16, 0.13), vec3(0.30, 0.26, 0.19), t);
    if (vTint <= 1.5)
        albedo = mix(albedo, vec3(0.70, 0.62, 0.36), smoothstep(0.55, 0.95, n.y) * 0.35);
    fragColour = vec4(lightAll(albedo, n, vPos, sunShadow(vPos, n)), 1.0);
}
