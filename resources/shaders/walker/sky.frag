// The sky along each pixel's view ray: horizon to zenith, the low red sun with its glow and a
// limb-darkened disc, hash stars higher up and fog below the horizon.
#include "walker/common.glsl"
#include "walker/light.glsl"

uniform vec3 uCamFwd;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec2 uTanHalf;
uniform float uShear;
uniform float uSunInt;

in vec2 vNdc;
out vec4 fragColour;

const float SUN_RADIUS = 0.022; // radians

void main()
{
    vec3 dir = normalize(uCamFwd + vNdc.x * uTanHalf.x * uCamRight + (vNdc.y - uShear) * uTanHalf.y * uCamUp);
    float height = dir.y;
    vec3 horizon = horizonColour(dir);
    vec3 c;
    if (height < 0.0)
    {
        c = mix(horizon * 0.85, uFogCol, smoothstep(0.0, 0.04, -height));
    }
    else
    {
        c = mix(horizon, uSkyZen, 1.0 - exp(-14.0 * height));
        float toSun = max(dot(dir, uSunDir), 0.0);
        c += uSunGlow * (0.6 * pow(toSun, 60.0) + 0.2 * pow(toSun, 10.0));
        float fromCentre = acos(min(toSun, 1.0)) / SUN_RADIUS;
        if (fromCentre < 1.0)
        {
            float limb = 0.45 + 0.55 * sqrt(1.0 - fromCentre * fromCentre);
            c += vec3(1.0, 0.36, 0.10) * uSunInt * limb;
        }
        if (height > 0.03)
        {
            vec2 sphere = vec2(atan(dir.x, -dir.z), asin(height)) * 120.0;
            vec2 cell = floor(sphere);
            float star = hcell(ivec2(cell), 4242u);
            if (star > 0.993)
            {
                vec2 at = vec2(hcell(ivec2(cell), 4243u), hcell(ivec2(cell), 4244u)) * 0.6 + 0.2;
                float twinkle = 0.7 + 0.3 * sin(uTime * (1.0 + 3.0 * star) + 40.0 * at.x);
                float point = 1.0 - smoothstep(0.03, 0.14, length(sphere - cell - at));
                c += vec3(0.75, 0.7, 0.9) * point * twinkle * smoothstep(0.03, 0.2, height) * (star - 0.993) * 140.0;
            }
        }
    }
    fragColour = vec4(finish(c), 1.0);
}
