// A jelly's ten tendrils as ribbons turned to the eye; the first two are thick oral arms.
#include "fathomel/common.glsl"
#include "fathomel/jelly.glsl"

in vec3 aTSI; // t along the tendril, the ribbon's side (0, 1), the tendril's index (0 .. 9)

out vec3 vRel;
out vec3 vBody;
out vec3 vGlowCol;
out float vT;
out float vSide;
out float vPhase;
out float vAlpha;

vec3 tendrilPoint(float t, float j, float c, float ph, float len)
{
    float angle = (j + 0.5) / 10.0 * 6.2831853;
    float rootR = 0.93 * (1.0 - 0.32 * c);
    vec2 dir = vec2(cos(angle), sin(angle));
    vec3 p = vec3(rootR * dir.x, -0.02 - t * len, rootR * dir.y);
    p.xz += vec2(sin(1.1 * uTime + 5.0 * t + ph + 1.3 * j), cos(0.8 * uTime + 4.0 * t + ph + 0.9 * j + 1.3)) * 0.11 * len * t;
    p.xz -= dir * c * 0.28 * t * (1.0 - 0.5 * t);
    p.xz += dir * 0.10 * t * t * len;
    return p;
}

void main()
{
    float t = aTSI.x, side = aTSI.y, j = aTSI.z;
    float c = contraction(aPhase);
    float len = aTend * (1.6 + 0.9 * fract(0.618 * j + 7.0 * aTend));
    mat3 F = bellFrame(aAxis);
    vec3 p0 = aPos + F * (tendrilPoint(t, j, c, aPhase, len) * aScale);
    vec3 p1 = aPos + F * (tendrilPoint(min(t + 0.08, 1.0), j, c, aPhase, len) * aScale);
    vec3 along = normalize(p1 - p0 + vec3(0.0, -1e-6, 0.0));
    vec3 toEye = normalize(p0 - uCamRel);
    vec3 perp = normalize(cross(along, toEye));
    float width = aScale * (0.07 * (1.0 - 0.8 * t) + 0.01) * (j < 1.5 ? 2.2 : 1.0);
    vec3 world = p0 + perp * (side - 0.5) * width;
    vRel = world - uCamRel;
    vBody = aCol;
    vGlowCol = aGlow;
    vT = t;
    vSide = side;
    vPhase = aPhase + 2.1 * j;
    vAlpha = aAlpha;
    gl_Position = uViewProj * vec4(world, 1.0);
}
