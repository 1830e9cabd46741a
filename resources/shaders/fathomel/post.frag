// The scene's light shafts up to its surface, the rays from above, a soft tone curve and the
// vignette; pixels under the dashboard's opaque blocks are skipped.
#include "fathomel/light.glsl"

uniform sampler2D uColour;
uniform sampler2D uDepth;
uniform sampler2D uMask; // R covered, G bare glass; one texel per block of the dashboard
uniform vec2 uMaskScale; // the mask's size in blocks
uniform float uMaskOn;
uniform vec3 uCamFwd;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec2 uTanHalf;
uniform float uShear;
uniform float uNear;
uniform float uFar;
uniform float uShaftGain;

in vec2 vNdc;
out vec4 fragColor;

void main()
{
    if (uMaskOn > 0.5)
    {
        ivec2 size = textureSize(uMask, 0);
        ivec2 texel = min(ivec2(vec2(vNdc.x / 2.0 + 0.5, 0.5 - vNdc.y / 2.0) * uMaskScale), size - 1);
        if (texelFetch(uMask, texel, 0).r > 0.5)
            discard;
    }
    vec2 uv = vNdc / 2.0 + 0.5;
    vec3 col = texture(uColour, uv).rgb;
    float z = texture(uDepth, uv).r;
    vec3 dir = normalize(uCamFwd + uCamRight * (vNdc.x * uTanHalf.x) + uCamUp * ((vNdc.y - uShear) * uTanHalf.y));
    float sceneDist = 10000.0;
    if (z < 0.99999)
    {
        float viewZ = 2.0 * uNear * uFar / ((uFar + uNear) - (2.0 * z - 1.0) * (uFar - uNear));
        sceneDist = viewZ / max(dot(dir, uCamFwd), 0.001);
    }
    const float ts[6] = float[6](1.5, 4.0, 8.0, 14.0, 23.0, 36.0);
    const float weights[6] = float[6](0.10, 0.16, 0.20, 0.22, 0.18, 0.14);
    float sum = 0.0;
    for (int i = 0; i < 6; ++i)
        if (ts[i] < sceneDist)
            sum += shafts(uCamRel + dir * ts[i]) * weights[i] * exp(-0.5 * ts[i] * uFogK);
    float upness = smoothstep(-0.35, 0.35, dir.y);
    float towards = 0.6 + 0.4 * max(dot(dir, uLight), 0.0);
    col += uShaftCol * sum * rays(dir) * uShaftGain * (0.35 + 0.65 * upness) * towards;
    col = col / (1.0 + 0.10 * col);
    float vignette = 1.0 - 0.22 * dot(vec2(0.85 * vNdc.x, vNdc.y), vec2(0.85 * vNdc.x, vNdc.y));
    fragColor = vec4(col * vignette, 1.0);
}
