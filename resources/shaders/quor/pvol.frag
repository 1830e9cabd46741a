// A plume's body traced along the view ray: the canopy's thin shell (a paraboloid over the vent),
// the column rising from it and the curtain of fallout raining onto the ring, as up to five slabs
// sorted front to back and composited, premultiplied. A ray that meets none is discarded.
#include "quor/ftex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec3 vWorld;
flat in vec4 vI0; // vent x, y, z relative; plume height H
flat in vec4 vI1; // ring radius R; dust tint; history row; seed
flat in vec4 vI2; // foot glow; flight time Tf

uniform sampler2D uNoise;
uniform sampler2D uHist;

out vec4 fragColour;

float histAt(float launch, float row)
{
    return texelFetch(uHist, ivec2(int(floor(launch / 0.25)) & 255, int(row)), 0).r;
}

// A cheap angle of a horizontal offset, for the filaments.
float azOf(vec2 q)
{
    float ax = abs(q.x);
    float ay = abs(q.y);
    float mn = min(ax, ay) / max(max(ax, ay), 0.001);
    float at = mn * (0.7854 + 0.273 * (1.0 - mn));
    if (ay > ax)
        at = 1.5708 - at;
    if (q.x < 0.0)
        at = 3.1416 - at;
    return q.y < 0.0 ? -at : at;
}

float slotT[5];
float slotDepth[5];
vec3 slotLight[5];

void fill(int slot, float t, float depth, vec3 light)
{
    if (depth > 0.0001)
    {
        slotT[slot] = t;
        slotDepth[slot] = depth;
        slotLight[slot] = light;
    }
}

void exchange(int i, int j)
{
    if (slotT[j] < slotT[i])
    {
        float t = slotT[i];
        slotT[i] = slotT[j];
        slotT[j] = t;
        float d = slotDepth[i];
        slotDepth[i] = slotDepth[j];
        slotDepth[j] = d;
        vec3 l = slotLight[i];
        slotLight[i] = slotLight[j];
        slotLight[j] = l;
    }
}

bool crossing(float t)
{
    return t > 0.0 && t < 1e9;
}

void main()
{
    vec3 vent = vI0.xyz;
    float H = vI0.w;
    float R = vI1.x;
    float row = vI1.z;
    float seed = vI1.w;
    float Tf = vI2.y;

    vec3 ro = uCamRel;
    vec3 rd = normalize(vWorld - ro);
    vec3 o = ro - vent;
    float a = dot(rd.xz, rd.xz);
    float b = dot(o.xz, rd.xz);
    float c = dot(o.xz, o.xz);

    float fwd = max(dot(rd, uSun), 0.0);
    vec3 dust = mix(vec3(0.98, 0.90, 0.76), vec3(0.95, 0.95, 0.96), vI1.y);
    vec3 sunS = uSunCol * uSunK * (0.80 + 0.6 * fwd + 1.6 * pow(fwd, 6.0));
    vec3 jupS = 0.9 * uJupShine;
    vec3 glowC = vec3(0.42, 0.52, 1.0) * (0.06 + 0.42 * uDark);
    vec3 hotC = vec3(1.0, 0.36, 0.08) * vI2.x;

    for (int s = 0; s < 5; ++s)
    {
        slotT[s] = 1e30;
        slotDepth[s] = 0.0;
        slotLight[s] = vec3(0.0);
    }

    // The canopy's shell, y = H − k r².
    float k = H / (R * R);
    float A = k * a;
    if (A > 1e-12)
    {
        float B = 2.0 * k * b + rd.y;
        float C = k * c + o.y - H;
        float disc = B * B - 4.0 * A * C;
        float th0 = 0.016 * H;
        float ts[2];
        float weight = 1.0;
        int count = 0;
        bool graze = disc <= 0.0;
        if (!graze)
        {
            float root = sqrt(disc);
            ts[0] = (-B - root) / (2.0 * A);
            ts[1] = (-B + root) / (2.0 * A);
            count = 2;
        }
        else
        {
            float Fm = -disc / (4.0 * A);
            weight = 2.0 * exp(-sq(Fm / (1.4 * th0)));
            ts[0] = -B / (2.0 * A);
            count = weight < 0.01 ? 0 : 1;
        }
        for (int j = 0; j < 2; ++j)
        {
            if (j >= count || !crossing(ts[j]))
                continue;
            vec3 q = o + rd * ts[j];
            if (q.y < 0.0)
                continue;
            float rn = min(length(q.xz) / R, 1.0);
            float yn = q.y / H;
            vec3 nn = normalize(vec3(2.0 * k * q.x, 1.0, 2.0 * k * q.z));
            float cs = graze ? 0.0 : abs(dot(rd, nn));
            float path = th0 * (0.55 + 0.9 * rn) / max(cs, 0.05) * weight;
            vec4 nz = textureLod(uNoise, vec2(1.9099 * azOf(q.xz) + seed, 0.10 * rn - 0.0008 * uTime), 0.0);
            float fil = mix(1.0, 0.25 + 1.7 * nz.b * nz.b, smoothstep(0.10, 0.45, rn)); // gone over the domed crown
            float density = fil * (0.65 + 0.35 * nz.g) * (1.0 - smoothstep(0.86, 1.0, rn))
                            * histAt(uTime - Tf * (0.5 * (1.0 - sqrt(max(1.0 - yn, 0.0))) + 0.5 * rn), row);
            vec3 light = dust * (sunS * quorTerm(vent + q) + jupS) * (0.65 + 0.35 * max(dot(nn, uSun), 0.0)) + glowC * (0.7 + 0.6 * fil)
                         + hotC * exp(-q.y / 24.0);
            fill(j, ts[j], density * path / H, light);
        }
    }

    // The column: the Gaussian's line integral at the ray's nearest pass to the axis, narrow and
    // dense low, wider and fainter up, gone into the canopy.
    if (a > 1e-6)
    {
        float tc = -b / a;
        float d2 = max(c - b * b / a, 0.0);
        float yc = o.y + rd.y * tc;
        float w0 = 0.020 * H;
        float wc = w0 + 0.05 * max(yc, 0.0);
        if (tc > 0.0 && yc > -2.0 && yc < 0.95 * H && d2 < 16.0 * wc * wc)
        {
            float act = histAt(uTime - Tf * 0.5 * (1.0 - sqrt(max(1.0 - yc / H, 0.0))), row);
            float depth = 1.1 * 1.7725 * w0 * w0 / wc / max(sqrt(a), 0.2) * exp(-d2 / (wc * wc)) * (1.0 - smoothstep(0.35 * H, 0.9 * H, yc)) * act
                          / (0.05 * H);
            vec3 light = dust * (sunS * quorTerm(vent + vec3(0.0, yc, 0.0)) + jupS) * 0.85 + 1.4 * glowC + 1.6 * hotC * exp(-max(yc, 0.0) / 30.0);
            if (tc < 1e9)
                fill(2, tc, depth, light);
        }
    }

    // The curtain: the fallout raining onto the ring, a low sheet at 0.93 R.
    float Rc = 0.93 * R;
    float hc = 1.15 * H * (1.0 - 0.93 * 0.93);
    float dc = b * b - a * (c - Rc * Rc);
    if (dc > 0.0 && a > 1e-8)
    {
        float root = sqrt(dc);
        for (int j = 0; j < 2; ++j)
        {
            float t = (-b + (j == 0 ? -root : root)) / a;
            if (!crossing(t))
                continue;
            vec3 q = o + rd * t;
            if (q.y < 0.0 || q.y > hc)
                continue;
            vec3 normal = vec3(q.x / Rc, 0.0, q.z / Rc);
            float cs = abs(dot(rd, normal));
            float az = azOf(q.xz);
            float fil = 0.35 + 0.65 * (0.5 + 0.5 * sin(23.0 * az + 40.0 * seed)) * (0.5 + 0.5 * sin(7.0 * az + 13.0 * seed)) * 2.0;
            float density = fil * (1.0 - q.y / hc) * histAt(uTime - 0.95 * Tf, row);
            vec3 light = dust * (sunS * quorTerm(vent + q) + jupS) * (0.65 + 0.35 * max(dot(normal, uSun), 0.0)) + 0.8 * glowC;
            fill(3 + j, t, 0.9 * density * 0.035 * R / max(cs, 0.08) / R, light);
        }
    }

    if (slotDepth[0] + slotDepth[1] + slotDepth[2] + slotDepth[3] + slotDepth[4] <= 0.0)
        discard;

    // Front to back; empty slots sort last and add nothing.
    exchange(0, 1);
    exchange(3, 4);
    exchange(2, 4);
    exchange(2, 3);
    exchange(1, 4);
    exchange(0, 3);
    exchange(0, 2);
    exchange(1, 3);
    exchange(1, 2);

    float T = 1.0;
    vec3 C = vec3(0.0);
    for (int s = 0; s < 5; ++s)
    {
        float alpha = 1.0 - exp(-slotDepth[s]);
        C += T * alpha * slotLight[s];
        T *= 1.0 - alpha;
    }
    fragColour = vec4(C, 1.0 - T);
}
