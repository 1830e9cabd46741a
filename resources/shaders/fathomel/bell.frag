// A bell's translucent body with its lantern of ribs and rings and its glowing rim; the colour
// comes out already multiplied by its alpha.
#include "fathomel/light.glsl"

in vec3 vRel;
in vec3 vNrm;
in vec3 vBody;
in vec3 vGlowCol;
in vec2 vUV;
in float vPulse;
in float vAlpha;
out vec4 fragColor;

void main()
{
    float dist = length(vRel);
    vec3 V = vRel / max(dist, 1e-4);
    vec3 n = normalize(vNrm);
    float nv = abs(dot(n, V));
    float fres = pow(max(1.0 - nv, 0.0), 2.4);
    float light = 0.4 + 0.6 * max(dot(n, uLight), 0.0);
    float ribs = 0.5 + 0.5 * cos(vUV.x * 6.2831853 * 8.0);
    float rings = 0.5 + 0.5 * cos(16.0 * vUV.y - 2.2 * uTime);
    float lantern = pow(ribs, 14.0) * pow(rings, 9.0) * smoothstep(0.18, 0.4, vUV.y) * (1.0 - smoothstep(0.86, 1.0, vUV.y));
    float rimLine = smoothstep(0.90, 0.98, vUV.y) * (1.0 - smoothstep(0.98, 1.0, vUV.y));
    vec3 body = vBody * (0.35 + 0.6 * fres) * light + vBody * 0.25 * (1.0 - nv) + vec3(0.6, 0.8, 0.8) * 0.12 * light;
    vec3 emission = vGlowCol * (1.2 * lantern + 0.7 * rimLine * (0.5 + 0.5 * vPulse))
                    + vBody * 0.6 * pow(1.0 - vUV.y, 2.5) * (0.6 + 0.4 * vPulse);
    float a = (0.28 + 0.55 * fres + 0.10 * rimLine) * vAlpha;
    float f = fogAmount(dist);
    fragColor = vec4(mix(body, waterColour(V), f) * a + emission * hitK(dist) * vAlpha * (1.0 - f), a);
}
