// A jelly's bell: one instance per packed jelly, contracting with its pulse.
#include "fathomel/common.glsl"
#include "fathomel/jelly.glsl"

in vec2 aUV; // u around the bell, v from the apex (0) to the rim (1)

out vec3 vRel;
out vec3 vNrm;
out vec3 vBody;
out vec3 vGlowCol;
out vec2 vUV;
out float vPulse;
out float vAlpha;

void main()
{
    float c = contraction(aPhase);
    float u = 6.2831853 * aUV.x;
    float v = aUV.y;
    vec3 p = bell(u, v, c);
    float du = 0.02, dv = 0.01, vn = max(v, 0.03);
    vec3 pu = bell(u + du, vn, c) - bell(u - du, vn, c);
    vec3 pv = bell(u, min(vn + dv, 1.0), c) - bell(u, vn - dv, c);
    vec3 n = normalize(cross(pv, pu));
    if (dot(n, p - vec3(0.0, 0.15, 0.0)) < 0.0)
        n = -n;
    mat3 F = bellFrame(aAxis);
    vec3 world = aPos + F * (p * aScale);
    vRel = world - uCamRel;
    vNrm = F * n;
    vBody = aCol;
    vGlowCol = aGlow;
    vUV = aUV;
    vPulse = c;
    vAlpha = aAlpha;
    gl_Position = uViewProj * vec4(world, 1.0);
}
