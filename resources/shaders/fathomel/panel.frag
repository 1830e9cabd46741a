#include <panel>
// The cabin's dashboard over the view, its sea tint moved by the floor's caustics as if seen
// through curved acrylic. OVER: the scene comes from uPost at its own size and every pixel is
// written; FLAT: no sea and no caustics (the lower quality rungs).
#include "fathomel/light.glsl"

uniform sampler2D uDash; // straight alpha, rows top down
uniform sampler2D uSea;
uniform sampler2D uMask; // R covered, G bare glass
uniform vec2 uMaskScale;
uniform float uFlat; // 0 .. 1
uniform vec2 uCauScale;
uniform vec2 uPanelOff1;
uniform vec2 uPanelOff2;
uniform vec2 uPanelOffW;
#ifdef OVER
uniform sampler2D uPost;
#endif

in vec2 vNdc;
out vec4 fragColor;

void main()
{
    vec2 uv = vec2(vNdc.x / 2.0 + 0.5, 0.5 - vNdc.y / 2.0);
    ivec2 size = textureSize(uMask, 0);
    vec4 m = texelFetch(uMask, min(ivec2(uv * uMaskScale), size - 1), 0);
    vec4 d = texture(uDash, uv);
    bool bare = m.g > 0.5 || d.a < 0.004;
#ifdef OVER
    vec3 scene = texture(uPost, vNdc / 2.0 + 0.5).rgb;
    if (bare)
    {
        fragColor = vec4(scene, 1.0);
        return;
    }
    vec3 view = m.r > 0.5 ? vec3(0.0) : scene;
#else
    if (bare)
        discard;
#endif
#if defined(OVER) && defined(FLAT)
    fragColor = vec4(view * (1.0 - d.a) + d.rgb * d.a, 1.0);
#else
    float T = uTime;
    vec3 sea = texture(uSea, uv).rgb;
    vec2 pp = uv * uCauScale;
    vec2 w = vec2(textureLod(uCaustic, uPanelOffW + pp / 19.0 + T * vec2(0.007, 0.004), 3.5).b - 0.5) * 0.45;
    float c1 = textureLod(uCaustic, uPanelOff1 + pp / 2.1 + T * vec2(0.027, 0.017) + w, 4.0).r;
    float c2 = textureLod(uCaustic, uPanelOff2 + pp / 1.44 - T * vec2(0.018, 0.030) - 0.8 * w, 4.0).g;
    float k = clamp(1.0 + 0.28 * (c1 * c2 * uCauGain - 1.0), 0.9, 1.18);
    k = mix(k, 1.0, uFlat);
    vec3 lit = clamp(d.rgb + (k - 1.0) * sea, 0.0, 1.0);
#ifdef OVER
    fragColor = vec4(view * (1.0 - d.a) + lit * d.a, 1.0);
#else
    fragColor = vec4(lit * d.a, d.a);
#endif
#endif
}
