// The finds' surfaces: lamps that glow (a red one blinks as a beacon) and lit surfaces carrying their
// own fallout; kinds 1 and 2 shine.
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
    int kind = int(vKind);
    if (kind == 3)
    {
        if (vCol.r > 2.0 * vCol.g)
        {
            float on = 0.08 + 3.0 * (fract(uTime / 2.4 + uMeshSeed) >= 0.86 ? 1.0 : 0.0);
            fragColour = vec4(vec3(1.0, 0.12, 0.05) * on, 1.0);
        }
        else
            fragColour = vec4(max(vCol, vec3(0.25)) * 2.6 * mix(1.0, 3.5, uDark), 1.0); // read from afar in the dark
        return;
    }
    vec3 n = normalize(vN);
    vec3 V = normalize(vPos - uCamRel);
    if (dot(n, V) > 0.0)
        n = -n;
    vec3 albedo = mix(vCol, vec3(0.80, 0.70, 0.34), smoothstep(0.3, 0.9, n.y) * 0.25);
    float sh = sunShadow(vPos, n);
    vec3 colour = lightAll(albedo, n, vPos, sh);
    if (kind == 1 || kind == 2)
        colour += uSunCol * uSunK * 0.4 * pow(max(dot(n, normalize(uSun - V)), 0.0), 30.0) * sh;
    fragColour = vec4(colour, 1.0);
}
