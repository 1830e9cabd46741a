// The particles of plumes, lava fountains and bass-hit bursts, one quad of six vertices each, made
// from the vertex index and animated from the activity history of their vent: a particle shows what
// the vent did when it was launched. Premultiplied: the colour is the light added, alpha the cover.
#include "quor/vtex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec4 aE0; // vent x, y, z relative; kind (0 plume, 1 lava fountain, 2 burst)
in vec4 aE1; // height H; dust tint (a burst's spread); seed; history row
in vec4 aE2; // foot glow; age (s); strength; not read

uniform mat4 uViewProj;
uniform vec3 uCamR, uCamU;
uniform float uThinF;  // at the foot of the render-scale ladder every other particle goes
uniform float uPxAng;  // a pixel's angle (rad)
uniform sampler2D uHist;

out vec4 vColour;
out vec2 vUV;

const float G = 1.796; // the moon's gravity (m/s²)

// The vent's activity `launch` seconds into the history (four columns a second, 256 columns).
float histAt(float launch, float row)
{
    return texelFetch(uHist, ivec2(int(floor(launch / 0.25)) & 255, int(row)), 0).r;
}

vec3 lava(float t)
{
    return mix(mix(vec3(0.55, 0.06, 0.01), vec3(1.0, 0.32, 0.04), smoothstep(0.0, 0.45, t)), vec3(1.0, 0.82, 0.50), smoothstep(0.45, 1.0, t));
}

void main()
{
    int i = gl_VertexID / 6;
    int ci = gl_VertexID - 6 * i;
    vec2 corner = vec2(ci == 1 || ci == 2 || ci == 4 ? 1.0 : 0.0, ci == 2 || ci == 4 || ci == 5 ? 1.0 : 0.0);
    vUV = corner;

    int kind = int(aE0.w + 0.5);
    vec3 vent = aE0.xyz;
    float H = aE1.x;
    float row = aE1.w;
    float footGlow = aE2.x;
    uint sd = uint(aE1.z * 997.0) * 4096u + uint(i);
    float r1 = hs(sd, 1u);
    float r2 = hs(sd, 2u);
    float r3 = hs(sd, 3u);
    float r4 = hs(sd, 4u);
    float r5 = hs(sd, 5u);

    vec3 V = normalize(vent - uCamRel);
    float fwd = max(dot(V, uSun), 0.0);
    vec3 sunS = uSunCol * uSunK * (0.50 + 0.50 * fwd + 2.5 * pow(fwd, 8.0)); // forward scattering
    vec3 jupS = 0.8 * uJupShine;

    bool drawn = (i & 1) == 0 || uThinF < 0.5;
    vec3 P = vent;
    float size = 0.0;
    vec3 light = vec3(0.0);
    float alpha = 0.0;
    float least = 0.0;
    float phi = TAU * r3;

    if (kind == 0)
    {
        drawn = drawn && i < 176;
        bool column = r1 <= 0.22;
        float theta = column ? 0.16 * r4 : 0.785 * sqrt(fract(7.31 * r1)); // the far ones make the ring
        float s0 = sqrt(2.0 * G * H);
        float vv = s0 * cos(theta);
        float vh = s0 * sin(theta);
        float Tf = 2.0 * vv / G;
        float t = fract(uTime / Tf + r2) * Tf;
        float u = t / Tf;
        float act = histAt(uTime - t, row);
        drawn = drawn && act >= 0.01;
        float f = 0.50 + 0.50 * act;
        float wobble = 1.0 + 0.10 * (r4 - 0.5);
        vec3 offset = f * vec3(vh * t * cos(phi) * wobble, vv * t - 0.5 * G * t * t, vh * t * sin(phi) * wobble);
        bool core = i >= 160;
        if (core)
            offset = vec3((r4 - 0.5) * 6.0, 0.02 * H * r5, (r3 - 0.5) * 6.0);
        P = vent + offset;
        vec3 sunlit = sunS * quorTerm(P) + jupS; // the crown keeps the Sun after sunset
        vec3 dust = mix(vec3(0.96, 0.88, 0.74), vec3(0.88, 0.92, 1.0), aE1.y);
        vec3 glow = vec3(0.32, 0.48, 1.0) * (0.035 + 0.30 * uDark) * (1.0 - 0.6 * u)
                    + vec3(1.0, 0.35, 0.08) * footGlow * exp(-offset.y / 22.0) * 1.2;
        if (core)
        {
            size = 6.0 + 8.0 * r5;
            light = vec3(1.0, 0.50, 0.18) * (0.3 + 1.2 * footGlow) * act * (0.7 + 0.3 * sin(3.0 * uTime + 20.0 * r1));
            least = 2.0;
        }
        else
        {
            size = (0.6 + 1.6 * u) * f * (0.5 + r5);
            alpha = 0.22 * act * smoothstep(0.0, 0.03, u) * (1.0 - smoothstep(0.85, 1.0, u)) * (0.4 + 0.6 * r5);
            float glint = pow(max(sin(uTime * (1.0 + 2.0 * r4) + 50.0 * r5), 0.0), 16.0);
            light = (dust * sunlit * (1.2 + 2.0 * glint * uSunK) + 1.5 * glow) * alpha;
            least = 1.2;
        }
    }
    else if (kind == 1)
    {
        drawn = drawn && i < 180 && (i < 12 || i >= 30);
        float theta = 0.35 * r1;
        float s0 = sqrt(2.0 * G * H) * (0.45 + 0.55 * sqrt(r4));
        float vv = s0 * cos(theta);
        float vh = s0 * sin(theta);
        float Tf = 2.0 * vv / G + 0.4;
        float t = fract(uTime / Tf + r2) * Tf;
        float u = t / Tf;
        float act = histAt(uTime - t, row);
        drawn = drawn && act >= 0.01;
        P = vent + vec3((r5 - 0.5) * 3.0, 0.0, (r4 - 0.5) * 3.0) + vec3(vh * t * cos(phi), max(vv * t - 0.5 * G * t * t, 0.0), vh * t * sin(phi));
        bool blob = i < 12; // big dull blobs, the rest small bright bombs
        size = blob ? 3.0 + 1.5 * r5 : 0.6 + 0.9 * r5;
        float fade = 1.0 - smoothstep(0.92, 1.0, u);
        vec3 colour = lava(1.0 - 0.75 * u) * (blob ? 0.8 : 2.6) * (0.6 + 0.4 * r4); // cooling
        light = colour * act * fade;
        alpha = (blob ? 0.0 : 0.15 * act) * fade;
        least = 1.3;
    }
    else
    {
        float strength = aE2.z;
        float spread = aE1.y;
        float t = aE2.y - 0.15 * r1;
        drawn = drawn && i < 260 && t > 0.0 && t <= 7.0;
        float theta = 0.9 * r2;
        float s0 = (14.0 + 26.0 * r4) * (0.6 + 0.4 * strength);
        vec3 d = vec3(sin(theta) * cos(phi), cos(theta), sin(theta) * sin(phi));
        P = vent + vec3((r5 - 0.5) * spread, 0.0, (r1 - 0.5) * spread) + d * s0 * t - vec3(0.0, 0.5 * G * t * t, 0.0);
        P.y = max(P.y, vent.y);
        vec3 sunlit = sunS * quorTerm(P) + jupS;
        float u = t / 7.0;
        if (i < 120)
        {
            size = 0.5 + 0.4 * r5; // hot bits
            light = lava(1.0 - 1.2 * u) * 2.5 * (1.0 - smoothstep(0.4, 0.9, u)) * strength;
            least = 1.3;
        }
        else
        {
            size = 3.0 + 14.0 * u; // gas
            vec3 colour = (vec3(0.85, 0.88, 0.95) * sunlit + vec3(0.30, 0.45, 1.0) * 0.12) * (1.0 - u);
            alpha = 0.12 * (1.0 - u) * smoothstep(0.0, 0.05, u) * strength;
            light = colour * alpha * strength;
            least = 3.0;
        }
    }

    if (!drawn || size <= 0.0)
    {
        vColour = vec4(0.0);
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        return;
    }

    // A particle smaller than its least size on screen keeps its light, spread over a bigger quad.
    float dist = length(P - uCamRel);
    float px = size / max(dist * uPxAng, 0.0001);
    float grow = max(px, least) / max(px, 0.0001);
    float coverage = 1.0 / (grow * grow);
    size *= grow;

    vec3 point = P + uCamR * (2.0 * corner.x - 1.0) * size + uCamU * (2.0 * corner.y - 1.0) * size;
    vColour = vec4(light * coverage, alpha * (kind == 0 ? 0.8 : 0.3) * coverage);
    gl_Position = project(uViewProj, point);
}
