// The bursts: 96 particles each. Sparks (kind 1) leave a cap's rim outward and upward, slowed with
// a 0.28 s time constant, rising, living 1.6 s; puffs (kind 0) leave the moss in a hemisphere,
// slowed with 0.55 s, rising, living 3.2 s. Both drift sideways with age and grow.
#include "walker/common.glsl"

in float aZero;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uB0[24]; // x, y, z, start time
uniform vec4 uB1[24]; // kind, strength, hue, radius
uniform int uPer;

out vec2 vQ;
out vec3 vColour;

void main()
{
    int particle = gl_VertexID / 6;
    vec2 corner = QUAD_CORNERS[gl_VertexID % 6];
    int b = particle / uPer;
    int k = particle - b * uPer;
    vec4 place = uB0[b];
    vec4 kind = uB1[b];
    vQ = corner;
    vColour = vec3(0.0);

    bool spark = kind.x > 0.5;
    float life = spark ? 1.6 : 3.2;
    float age = uTime - place.w + aZero;
    if (age < 0.0 || age > life || kind.y <= 0.0)
    {
        gl_Position = NOWHERE;
        return;
    }
    int seed = 131 * b + 7;
    float r0 = hs(k, seed), r1 = hs(k, seed + 1), r2 = hs(k, seed + 2), r3 = hs(k, seed + 3), r4 = hs(k, seed + 4);

    float theta = 2.0 * PI * r0;
    vec3 origin = vec3(place.x - uCamXZ.x, place.y, place.z - uCamXZ.y);
    vec3 dir;
    float speed, tau, rise;
    if (spark)
    {
        origin += vec3(cos(theta), 0.0, sin(theta)) * kind.w;
        dir = normalize(vec3(cos(theta), 0.3 + 0.9 * r1, sin(theta)));
        speed = (5.0 + 8.0 * r2) * (0.6 + 0.4 * kind.y);
        tau = 0.28;
        rise = 0.5;
    }
    else
    {
        float across = sqrt(max(0.0, 1.0 - r1 * r1));
        dir = vec3(cos(theta) * across, r1, sin(theta) * across);
        origin += dir * kind.w * 0.4;
        speed = (2.5 + 4.0 * r2) * (0.6 + 0.5 * sqrt(kind.y));
        tau = 0.55;
        rise = 0.9;
    }
    vec3 at = origin + dir * speed * tau * (1.0 - exp(-age / tau)) + vec3(0.0, rise * age, 0.0);
    at.xz += vec2(sin(2.0 * PI * r3 + 0.7 * age), cos(2.0 * PI * r3 + 0.9 * age)) * 0.22 * age;

    vec4 v = uView * vec4(at, 1.0);
    if (-v.z < 0.4)
    {
        gl_Position = NOWHERE;
        return;
    }
    float size = (spark ? 0.07 : 0.18) * (1.0 + (spark ? 0.8 : 1.5) * age) * (0.6 + 0.8 * r4);
    v.xy += corner * size;
    gl_Position = uProj * v;

    float left = 1.0 - age / life;
    float brightness = kind.y * left * left * exp(-length(v.xyz) / 90.0) * (spark ? 2.4 : 0.8);
    vec3 hue = palette(kind.z);
    vColour = (spark ? mix(hue, vec3(1.0), 0.35) : mix(hue, vec3(0.85, 0.8, 1.0), 0.5)) * brightness;
}
