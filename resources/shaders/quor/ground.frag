// The moon's ground: the sulphur plains by region, lit by the Sun, Jupiter, the lava, the lamps and
// the work lights, shadowed by the cascades. HOLE leaves out the inner level's square and FARCUT
// everything beyond uFarCut; both come in through the virtual include "hole".
#include <hole>
#include "quor/ftex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 vPos;
in vec3 vN;
in vec4 vA;
in vec4 vB;
in vec4 vC;
in float vD;

uniform sampler2D uDetail;
uniform sampler2D uCells;
uniform vec2 uDetOff0, uDetOff1, uDetOff2;
uniform vec4 uDetRot;
uniform float uFarCut;
uniform float uAct;
uniform float uLakeT;
uniform vec2 uCrackOff;
uniform vec4 uHole;
uniform float uHoleOn;

out vec4 fragColour;

void main()
{
#ifdef HOLE
    if (uHoleOn > 0.5 && vPos.x > uHole.x && vPos.z > uHole.y && vPos.x < uHole.z && vPos.z < uHole.w)
        discard;
#endif
    float dist = length(vPos - uCamRel);
#ifdef FARCUT
    if (dist > uFarCut)
        discard;
#endif
    vec3 n = normalize(vN);
    float r1 = vA.a;
    float r2 = vB.a;
    float r3 = vC.a;
    float u1 = r1 + 0.22 * (r2 - 0.5) + 0.07 * (r3 - 0.5);
    vec3 albedo = vec3(0.88, 0.73, 0.22);
    albedo = mix(albedo, vec3(0.86, 0.80, 0.56), smoothstep(0.60, 0.63, u1) * 0.85);
    albedo = mix(albedo, vec3(0.70, 0.54, 0.30), 1.0 - smoothstep(0.36, 0.39, u1));
    albedo = mix(albedo, vec3(0.52, 0.52, 0.38), 1.0 - smoothstep(0.24, 0.27, u1));
    float sh = sunShadow(vPos, n);
    fragColour = vec4(lightAll(albedo, n, vPos, sh), 1.0);
}
