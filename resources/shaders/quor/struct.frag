// The hardware's materials: beacons blinking slowly red, steady work lights, and lit surfaces with a
// specular glint under the fallout that crusts their upward faces.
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
    int m = int(floor(vMat + 0.5));
    if (m == 5)
    {
        float on = fract(uTime / 2.4 + 7.0 * vSeed) >= 0.86 ? 1.0 : 0.0;
        fragColour = vec4(vec3(1.0, 0.12, 0.05) * (0.08 + 3.0 * on), 1.0);
        return;
    }
    if (m == 6)
    {
        fragColour = vec4(vec3(1.0, 0.86, 0.62) * 3.2, 1.0);
        return;
    }
    vec3 n = normalize(vN);
    vec3 V = normalize(vPos - uCamRel);
    if (dot(n, V) > 0.0)
        n = -n;
    vec3 albedo = vec3(0.74, 0.73, 0.68);
    float strength = 0.08;
    float power = 24.0;
    if (m == 0)
    {
        albedo = vec3(0.50, 0.50, 0.48);
        strength = 0.35;
    }
    else if (m == 1)
        albedo = vec3(0.72, 0.71, 0.66);
    else if (m == 2)
    {
        albedo = vec3(0.70, 0.52, 0.20); // gold foil
        strength = 0.9;
        power = 18.0;
    }
    else if (m == 3)
    {
        albedo = vec3(0.07, 0.07, 0.075);
        strength = 0.25;
        power = 40.0;
    }
    else if (m == 7)
    {
        albedo = vec3(0.82, 0.76, 0.58);
        strength = 0.0;
    }
    // The fallout, in blotches of the model's own space.
    float grain = fract(sin(dot(floor(1.7 * vLoc), vec3(12.9898, 78.233, 37.719)) + 91.0 * vSeed) * 43758.5453);
    float crust = smoothstep(0.25, 0.85, n.y) * (0.55 + 0.4 * grain);
    albedo = mix(albedo * vec3(0.95, 0.90, 0.78), vec3(0.80, 0.70, 0.34), 0.8 * crust);
    strength *= 1.0 - crust;
    float sh = sunShadow(vPos, n);
    vec3 glint = uSunCol * uSunK * strength * pow(max(dot(n, normalize(uSun - V)), 0.0), power) * sh;
    if (m == 2)
        glint *= vec3(1.0, 0.75, 0.35);
    fragColour = vec4(lightAll(albedo, n, vPos, sh) + glint, 1.0);
}
