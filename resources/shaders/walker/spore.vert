// The drifting spores: motes in a box in front of the cockpit that streams toward the eye as the
// walker walks, each drawn as a streak over a 0.022 s exposure. Only the first uSpores x uCount
// motes show, fading in over a tenth of the count.
#include "walker/common.glsl"

in float aZero;
uniform mat4 uProj;
uniform vec2 uResolution;
uniform vec2 uTanHalf;
uniform float uTravel;
uniform float uSpeed;
uniform float uSpores;
uniform int uCount;

out vec2 vAcross;
out vec3 vColour;

// Along the streak (0 at its tail, 1 at its head) and across it (-1 .. 1).
const vec2 STREAK[6] = vec2[6](vec2(0.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(0.0, -1.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main()
{
    int mote = gl_VertexID / 6;
    vec2 q = STREAK[gl_VertexID % 6];
    vAcross = q;
    vColour = vec3(0.0);
    float fade = clamp((uSpores * float(uCount) - float(mote)) / (0.1 * float(uCount)), 0.0, 1.0);
    if (fade <= 0.0)
    {
        gl_Position = NOWHERE;
        return;
    }
    uint m = uint(mote);
    float r1 = hs(m, 1u), r2 = hs(m, 2u), r3 = hs(m, 3u), r4 = hs(m, 4u), r5 = hs(m, 5u), r6 = hs(m, 6u);

    float z = 0.6 + 44.0 * fract(r1 - (uTravel + 0.3 * uTime) / 44.0);
    float y = mod(22.0 * r2 + 0.1 * uTime, 22.0) - 11.0 + 0.3 * sin(uTime * (0.2 + 0.3 * r4) + 2.0 * PI * r5);
    float x = (2.0 * r3 - 1.0) * min(28.0, 1.0 + 1.15 * z * uTanHalf.x) + 0.4 * sin(uTime * (0.25 + 0.35 * r5) + 2.0 * PI * r4);
    vec3 tail = vec3(x, y, -z);
    vec3 head = tail + vec3(0.0, 0.1, uSpeed + 0.3) * 0.022;

    vec4 a = uProj * vec4(tail, 1.0);
    vec4 b = uProj * vec4(head, 1.0 + aZero);
    vec2 halfSize = 0.5 * uResolution;
    vec2 pa = a.xy / a.w * halfSize, pb = b.xy / b.w * halfSize;
    float size = clamp((0.35 + 1.8 * r4 * r4 * r4) * 12.0 / z, 0.9, 16.0);
    vec2 along = pb - pa;
    float length2 = dot(along, along);
    along = length2 > 1e-6 ? along / sqrt(length2) : vec2(1.0, 0.0);
    vec2 side = vec2(-along.y, along.x);
    vec2 p = mix(pa - along * size, pb + along * size, q.x) + side * size * q.y;
    gl_Position = vec4(p / halfSize, 0.0, 1.0);

    vec3 colour = r6 < 0.03 ? palette(3.0) : palette(floor(3.0 * hs(m, 7u)));
    float twinkle = 0.75 + 0.25 * sin(uTime * (1.5 + 2.0 * r5) + 2.0 * PI * r6);
    float depthFade = smoothstep(0.6, 2.5, z) * (1.0 - smoothstep(32.0, 44.6, z));
    vColour = colour * (0.25 + 0.5 * r5) * fade * depthFade * twinkle * (1.0 + 0.5 * uBreath);
}
