// Seam: a plain form of the sky until its own shading is written: black space over a faint band at
// the horizon, with the Sun's disc.
#include "quor/ftex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec2 vNdc;

uniform sampler2D uNoise;
uniform vec3 uCamFwd, uCamRight, uCamUp;
uniform vec2 uTanHalf;
uniform float uShear;
uniform vec3 uFar;

out vec4 fragColour;

void main()
{
    vec3 dir = normalize(uCamFwd + uCamRight * vNdc.x * uTanHalf.x + uCamUp * (vNdc.y - uShear) * uTanHalf.y);
    float horizon = exp(-max(dir.y, 0.0) * 40.0);
    vec3 sun = uSunCol * uSunK * smoothstep(0.9995, 0.9998, dot(dir, uSun));
    fragColour = vec4(uFar * horizon + sun + 0.0 * texture(uNoise, vNdc).r, 1.0);
}
