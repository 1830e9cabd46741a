// Marine snow: six vertices per particle from the vertex index, anchored in the world inside a
// box that the camera wraps through, lit by the light shafts.
#include "fathomel/light.glsl"

uniform mat4 uViewProj;
uniform vec3 uCamR;
uniform vec3 uCamU;
uniform float uAmount; // 0 .. 1
uniform float uSizeK;
uniform vec3 uBox;     // metres
uniform vec3 uWrapOff; // fract(camera / box), from doubles
uniform vec3 uFlowAcc; // accumulated flow in box units
uniform vec2 uThin;    // from which particle on, and how much of them is left

out vec2 vUV;
out vec3 vColour;
out float vAlpha;

void main()
{
    float T = uTime;
    int pi = gl_VertexID / 6;
    int ci = gl_VertexID - 6 * pi;
    vec2 corner = vec2((ci == 1 || ci == 2 || ci == 4) ? 1.0 : 0.0, (ci == 2 || ci == 4 || ci == 5) ? 1.0 : 0.0);
    float r1 = hs(pi, 1), r2 = hs(pi, 2), r3 = hs(pi, 3), r4 = hs(pi, 4), r5 = hs(pi, 5);
    vUV = corner;
    if (r5 > uAmount)
    {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        vColour = vec3(0.0);
        vAlpha = 0.0;
        return;
    }
    float size = uSizeK * (0.5 + r4);
    vec3 wobble = vec3(sin(0.7 * T + 40.0 * r4), cos(0.5 * T + 30.0 * r3), sin(0.6 * T + 50.0 * r2)) * 0.3;
    vec3 q = fract(vec3(r1, r2, r3) + uFlowAcc * (0.6 + 0.8 * r4) - uWrapOff + wobble / uBox) - 0.5;
    vec3 rel = q * uBox;
    vec3 P = uCamRel + rel;
    vec3 point = P + (uCamR * (corner.x - 0.5) + uCamU * (corner.y - 0.5)) * size;
    float f = fogAmount(length(rel));
    float lit = 0.35 + 1.6 * shafts(P);
    float near = smoothstep(0.3, 1.2, length(rel));
    float alpha = (1.0 - f) * near * (0.5 + 0.5 * r5 / max(uAmount, 0.01)) * 0.75;
    if (float(pi) >= uThin.x)
        alpha *= uThin.y;
    vAlpha = alpha;
    vColour = mix(vec3(0.75, 0.95, 0.95), vec3(1.0, 0.97, 0.85), r2) * lit * 0.9;
    gl_Position = uViewProj * vec4(point, 1.0);
}
