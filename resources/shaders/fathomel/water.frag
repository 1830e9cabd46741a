// The water's colour along each pixel's view direction.
#include "fathomel/light.glsl"

uniform vec3 uCamFwd;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec2 uTanHalf; // tangents of the half angles, horizontal then vertical
uniform float uShear;  // the view's vertical lens shift in NDC

in vec2 vNdc;
out vec4 fragColor;

void main()
{
    vec3 dir = normalize(uCamFwd + uCamRight * (vNdc.x * uTanHalf.x) + uCamUp * ((vNdc.y - uShear) * uTanHalf.y));
    fragColor = vec4(waterColour(dir), 1.0);
}
