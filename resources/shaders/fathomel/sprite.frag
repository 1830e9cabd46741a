// The visitor: two headings of the premultiplied atlas blended, fogged a little less than the floor
// and its lit parts less still.
#include "fathomel/light.glsl"

uniform sampler2D uAtlas;
uniform float uLightK;
uniform float uMix;
uniform float uFade;

in vec2 vQ;
in vec2 vUvA;
in vec2 vUvB;
in vec3 vRel;
out vec4 fragColor;

void main()
{
    vec4 t = mix(texture(uAtlas, vUvA), texture(uAtlas, vUvB), uMix);
    if (t.a < 0.003)
        discard;
    float dist = length(vRel);
    vec3 V = vRel / max(dist, 1e-4);
    vec3 c = t.rgb / t.a;
    float lamp = smoothstep(0.72, 0.95, max(c.r, max(c.g, c.b)));
    float f = fogAmount(0.75 * dist) * (1.0 - 0.5 * lamp);
    fragColor = vec4(mix(t.rgb * uLightK, waterColour(V) * t.a, f), t.a) * uFade;
}
