// The moon's ground: the sulphur plains by region, frost, dark silicate, layered cliffs, fresh and
// old lava flows with glowing margins, the graded track with the rover's tread, the paterae with
// their lava lakes and the moon's own scattered glows; lit by the Sun, Jupiter, the lava, the lamps
// and the work lights, shadowed by the cascades. HOLE leaves out the inner level's square and FARCUT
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

uniform sampler2D uDetail; // slope x, slope z, value, each stored as (v + 1) / 2
uniform sampler2D uCells;  // a feature point's offset (RG) and a hash (B) per texel
uniform vec2 uDetOff0, uDetOff1, uDetOff2;
uniform vec4 uDetRot;
uniform float uFarCut;
uniform float uAct;
uniform float uLakeT;
uniform vec2 uCrackOff;
uniform vec4 uHole;
uniform float uHoleOn;

out vec4 fragColour;

const float GLOW_CELL = 38.0;
const float GLOW_K = 1.6;
const float GLOW_DAY = 0.25;
const float GLOW_POINT = 0.30;

// The lava's glow by heat, 0 dull red to 1 yellow-white.
vec3 lavaColour(float t)
{
    return mix(mix(vec3(0.55, 0.06, 0.01), vec3(1.0, 0.32, 0.04), smoothstep(0.0, 0.45, t)), vec3(1.0, 0.78, 0.42), smoothstep(0.45, 1.0, t));
}

// Cellular noise: the distance between the nearest and second nearest feature points (0 on the
// borders between cells) and the nearest cell's hash.
vec2 worley(vec2 p, vec2 shift)
{
    vec2 n = floor(p);
    vec2 f = p - n;
    float d1 = 8.0;
    float d2 = 8.0;
    float id = 0.0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
        {
            ivec2 cell = ivec2(n + shift + vec2(float(i), float(j))) & ivec2(255);
            vec4 t = texelFetch(uCells, cell, 0);
            vec2 r = vec2(float(i), float(j)) + t.rg - f;
            float d = dot(r, r);
            if (d < d1)
            {
                d2 = d1;
                d1 = d;
                id = t.b;
            }
            else if (d < d2)
                d2 = d;
        }
    return vec2(sqrt(d2) - sqrt(d1), id);
}

// A detail layer: its slope turned back into the world (x, z) and its value.
vec3 detailLayer(vec2 offset, float scale, vec2 turn, vec2 pw)
{
    vec2 q = vec2(pw.x * turn.x - pw.y * turn.y, pw.y * turn.x + pw.x * turn.y);
    vec3 t = texture(uDetail, offset + q / scale).rgb * 2.0 - 1.0;
    vec2 slope = vec2(t.x * turn.x + t.y * turn.y, -t.x * turn.y + t.y * turn.x);
    return vec3(slope, t.z);
}

// One of the moon's own glows in a 38 m cell: its light, the crust weight and the warm colour.
vec3 glowAt(vec2 pw, mat2 Jpx, float fp, float latFp, float awake, float dist, out float crust, out vec3 warm)
{
    crust = 0.0;
    warm = vec3(0.0);
    ivec2 c = ivec2(floor(pw / GLOW_CELL));
    if (hcell(c, 811) > 0.40 + 0.35 * uAct)
        return vec3(0.0);
    float hx = hcell(c, 812);
    float hz = hcell(c, 813);
    float hk = hcell(c, 814);
    float hsz = hcell(c, 815);
    float ht = hcell(c, 816);
    float ha = hcell(c, 817);
    vec2 middle = (vec2(c) + 0.22 + 0.56 * vec2(hx, hz)) * GLOW_CELL;
    vec2 q = pw - middle;
    float len = length(q);
    int kind = hk < 0.42 ? 0 : hk < 0.72 ? 1 : hk < 0.88 ? 2 : 3;
    float size;
    float reach;
    if (kind == 0)
    {
        size = mix(0.5, 1.8, hsz);
        reach = size * 3.5 + 1.5;
    }
    else if (kind == 1)
    {
        size = mix(0.10, 0.30, hsz);
        reach = 0.5 * mix(4.0, 13.0, hsz) + 2.0;
    }
    else if (kind == 2)
    {
        size = mix(1.5, 4.5, hsz);
        reach = size + 2.5;
    }
    else
    {
        size = mix(1.5, 3.5, hsz);
        reach = size + 2.0;
    }
    vec2 o = Jpx * q;
    float across = size / max(latFp, 0.001);
    float R = clamp(1.2 + 0.5 * across, 1.2, 10.0);
    float T = clamp(0.15 + ht * (0.5 + 0.35 * awake) + 0.2 * awake, 0.0, 1.0);
    float breathing = ha > 0.55 ? 0.72 + 0.28 * sin(uTime * (0.35 + 0.6 * hx) + 40.0 * hz) : 1.0;
    float factor = kind == 0 ? 1.25 : kind == 1 ? 1.0 : kind == 2 ? 0.8 : 0.95;
    float I = (0.4 + 0.6 * awake) * mix(0.6, 1.4, ht) * factor * breathing * GLOW_K * mix(GLOW_DAY, 1.0, uDark);
    bool distant = len > 1.5 * reach + 1.8 && (size < 0.5 * fp || len > reach + 0.5 * fp) && dot(o, o) > 40.0 * R * R;
    if (distant)
    {
        if (kind < 2)
            return vec3(0.0);
        float sdf = kind == 2 ? len - size : abs(len - size) - 0.22 * (0.6 + hsz);
        warm = lavaColour(T) * I * 0.10 * exp(-max(sdf, 0.0) / (1.0 + 1.2 * size));
        return vec3(0.0);
    }
    float sdf;
    float profile = 1.0;
    if (kind == 0)
    {
        sdf = len - size;
        profile = 0.55 + 0.45 * (1.0 - smoothstep(0.0, size, len));
    }
    else if (kind == 1)
    {
        float L = mix(4.0, 13.0, hsz);
        float angle = 3.14159265 * ha;
        vec2 dir = vec2(cos(angle), sin(angle));
        vec2 perp = vec2(-dir.y, dir.x);
        float along = dot(q, dir);
        float side = dot(q, perp) - 0.45 * sin(0.8 * along + 13.0 * ha) * (0.4 + 0.6 * hsz);
        float t = clamp(along / (0.5 * L), -1.0, 1.0);
        sdf = max(abs(side) - size * sqrt(1.0 - t * t) - 0.02, abs(along) - 0.5 * L);
    }
    else if (kind == 2)
    {
        sdf = len - size;
        profile = (0.40 + 0.60 * exp(-max(size - len, 0.0) / 0.6)) * (0.75 + 0.25 * sin(2.1 * q.x + 9.0 * ht) * sin(1.7 * q.y - 5.0 * ht));
    }
    else
    {
        sdf = abs(len - size) - 0.22 * (0.6 + hsz);
        crust = 1.0 - smoothstep(size - 0.4, size, len);
    }
    crust = max(crust, 1.0 - smoothstep(reach, 1.5 * reach + 1.0, len + 0.8 * sin(5.0 * atan(q.y, q.x) + 20.0 * ha)));
    float nearK = smoothstep(0.5, 1.5, size / max(fp, 0.001));
    float shape = 2.0 * clamp(0.5 - sdf / max(fp, 0.001), 0.0, 1.0) * profile * nearK;
    float keep = hcell(c, 818) <= mix(1.0, 0.25, smoothstep(250.0, 2500.0, dist)) ? 1.0 : 0.0;
    float halo = exp(-dot(o, o) / (R * R)) * clamp(GLOW_POINT + 0.2 * across, GLOW_POINT, 0.9) * keep;
    if (kind >= 2)
        warm = lavaColour(T) * I * 0.10 * exp(-max(sdf, 0.0) / (1.0 + 1.2 * size));
    return lavaColour(T) * I * (shape + halo);
}

void main()
{
    // 1. Discards.
#ifdef HOLE
    if (uHoleOn > 0.5 && vPos.x > uHole.x && vPos.z > uHole.y && vPos.x < uHole.z && vPos.z < uHole.w)
        discard;
#endif
    vec3 toPoint = vPos - uCamRel;
    float dist = length(toPoint);
#ifdef FARCUT
    if (dist > uFarCut)
        discard;
#endif

    // 2. The pixel's footprint on the ground.
    vec2 pw = vPos.xz + uCamCell;
    vec2 dx = dFdx(vPos.xz);
    vec2 dy = dFdy(vPos.xz);
    mat2 toWorld = mat2(dx, dy);
    float det = determinant(toWorld);
    mat2 Jpx = abs(det) > 1e-9 ? inverse(toWorld) : mat2(0.0);
    float fp = sqrt(abs(det)) + 0.0001;
    float latFp = length(dx) + 0.0001;
    vec3 V = toPoint / max(dist, 0.0001);
    vec3 n = normalize(vN);
    float df1 = exp(-dist / 90.0);
    float df2 = exp(-dist / 18.0);

    // 3. Detail.
    vec3 d1 = detailLayer(uDetOff0, 4.3, uDetRot.xy, vPos.xz);
    vec3 d2 = dist < 30.0 ? detailLayer(uDetOff1, 1.13, uDetRot.zw, vPos.xz) : vec3(0.0);

    // 4. The road, the flows and the slope.
    float ad = abs(vD);
    float roadK = 1.0 - smoothstep(ROAD_HALF - 0.2, ROAD_HALF + 0.6, ad);
    vec4 f = featAt(vPos.xz);
    float flowDistance = (f.r - 0.5) * 48.0;
    float fresh = f.g;
    float slope = 1.0 - n.y;

    // 5. The plains' regions.
    float r1 = vA.a;
    float r2 = vB.a;
    float r3 = vC.a;
    float u1 = r1 + 0.22 * (r2 - 0.5) + 0.07 * (r3 - 0.5) + 0.03 * d1.z * df1;
    vec3 albedo = vec3(0.88, 0.73, 0.22);
    albedo = mix(albedo, vec3(0.86, 0.80, 0.56), smoothstep(0.60, 0.63, u1) * 0.85);
    albedo = mix(albedo, vec3(0.70, 0.54, 0.30), 1.0 - smoothstep(0.36, 0.39, u1));
    albedo = mix(albedo, vec3(0.52, 0.52, 0.38), 1.0 - smoothstep(0.24, 0.27, u1));

    // 6. Hard-edged patches near the road.
    float e = (d1.z * df1 + d2.z * df2) * 0.02;
    float plainK = 1.0 - smoothstep(0.18, 0.35, slope);
    float pD = 0.6 * vC.b + 0.4 * r2 - e;
    float pA = 0.55 * vB.b + 0.45 * r3 + e;
    float pB = 0.5 * r2 + 0.5 * vC.g - e;
    float pC = 0.6 * vC.r + 0.4 * vB.r + e;
    albedo = mix(albedo, vec3(0.92, 0.58, 0.14), smoothstep(0.635, 0.645, pD) * plainK);
    albedo = mix(albedo, vec3(0.74, 0.34, 0.14), smoothstep(0.680, 0.690, pA) * plainK);
    float frost = max(f.a, max(smoothstep(0.672, 0.682, pB) * plainK, smoothstep(0.73, 0.77, 0.55 * r2 + 0.30 * r3 + 0.15 * vA.b)));
    albedo = mix(albedo, vec3(0.93, 0.93, 0.89), 0.92 * frost);
    albedo = mix(albedo, vec3(0.20, 0.19, 0.15), smoothstep(0.735, 0.745, pC) * 0.9 * plainK * smoothstep(ROAD_HALF + 0.5, ROAD_HALF + 2.5, ad));
    albedo = mix(albedo, vec3(0.64, 0.30, 0.15), 0.62 * f.b);
    albedo *= 0.88 + 0.24 * vC.g;

    // 7. Cliffs and the frost at their feet.
    float cliff = smoothstep(0.35, 0.65, slope) * (1.0 - roadK);
    if (cliff > 0.0)
    {
        float st = vPos.y / 4.3 + (vB.b - 0.5) * 3.0 + (vC.r - 0.5) * 0.8;
        float band = fract(st);
        float layer = fract(sin(floor(st) * 17.31) * 43.7);
        vec3 strata = mix(vec3(0.62, 0.52, 0.32), vec3(0.80, 0.75, 0.58), smoothstep(0.1, 0.9, band) * 0.6 + 0.4 * layer) * (0.85 + 0.25 * layer);
        albedo = mix(albedo, strata, cliff);
    }
    albedo = mix(albedo, vec3(0.90, 0.90, 0.88), smoothstep(0.18, 0.30, slope) * (1.0 - smoothstep(0.30, 0.45, slope)) * 0.5 * (1.0 - roadK));

    // 8. Flows, their glowing margins and cracks.
    float flowIn = 1.0 - smoothstep(-0.6, 0.6, flowDistance + (d1.z - 0.5) * 3.0 * df1 + (vB.b - 0.5) * 6.0);
    if (flowIn > 0.0)
        albedo = mix(albedo, mix(vec3(0.30, 0.29, 0.24), vec3(0.035, 0.034, 0.036), smoothstep(0.15, 0.6, fresh)), flowIn);
    float awake = smoothstep(0.15, 0.9, uAct);
    vec3 emission = vec3(0.0);
    if (fresh > 0.4 && flowDistance > -30.0 && flowDistance < 3.0)
    {
        float edge = exp(-sq((flowDistance + 0.6) / 1.1)) * smoothstep(0.4, 0.9, fresh);
        vec2 cells = worley((vPos.xz + uCrackOff) / 3.2, vec2(37.0, 91.0));
        float crack = (1.0 - smoothstep(0.0, 0.08 + 0.06 * awake, cells.x)) * step(0.55 - 0.3 * awake, cells.y) * flowIn * smoothstep(-25.0, -2.0, flowDistance);
        float heat = awake * (0.55 + 0.45 * sin(uTime * 0.21 + 31.0 * cells.y));
        emission += lavaColour(0.35 + 0.4 * heat) * (edge * (0.25 + 2.6 * awake) + crack * 1.6 * heat) * (0.25 + 0.75 * awake) * fresh;
    }

    // 9. The graded track and the rover's tread.
    if (roadK > 0.0)
    {
        vec3 bed = mix(albedo, vec3(0.62, 0.56, 0.36), 0.55) * (0.92 + 0.12 * d2.z);
        float tread = 1.0 - smoothstep(0.0, 0.30, abs(abs(ad - 1.9) - 0.75));
        vec2 fromLoop = vPos.xz - uLoopC;
        float along = atan(fromLoop.y, fromLoop.x) * 760.0;
        float grouser = mix(0.5 + 0.5 * sin(along * TAU / 0.3), 0.5, smoothstep(0.3, 0.8, fwidth(along) / 0.3));
        bed *= 1.0 - tread * (0.08 + 0.06 * grouser);
        albedo = mix(albedo, bed, roadK);
        n = normalize(mix(n, vec3(0.0, 1.0, 0.0), 0.7 * roadK));
    }

    // 10. Paterae and their lava lakes.
    float outPatera = 1.0;
    float lakeGlow = 0.0;
    int pi = calderaAt(vPos.xz);
    if (pi >= 0)
    {
        vec4 A = uCaldA[pi];
        vec4 C = uCaldC[pi];
        float d = length(vPos.xz - A.xy);
        float rim = A.z + A.w;
        outPatera = smoothstep(rim + 4.0, rim + 12.0, d);
        if (d < rim + 12.0)
        {
            albedo = mix(albedo, vec3(0.075, 0.080, 0.062) * (0.8 + 0.4 * vC.g), 1.0 - smoothstep(A.z - 2.0, A.z + 0.6 * A.w, d));
            albedo = mix(albedo, vec3(0.30, 0.25, 0.16), 0.7 * smoothstep(A.z, A.z + 0.3 * A.w, d) * (1.0 - smoothstep(A.z + 0.8 * A.w, rim + 8.0, d)));
            float R = C.x;
            if (R > 0.0 && d < R + 1.0)
            {
                float act = C.y;
                float fi = float(pi);
                float turn = uLakeT * (0.0011 + 0.0006 * fi);
                vec2 q0 = vPos.xz - A.xy;
                vec2 q = vec2(q0.x * cos(turn) - q0.y * sin(turn), q0.x * sin(turn) + q0.y * cos(turn));
                float cm = 5.5 + 2.0 * fract(0.37 * fi);
                vec2 cells = worley(q / cm + vec2(17.0 * fi, 3.0), vec2(0.0));
                float aa = max(fwidth(cells.x), 0.0001);
                float w = mix(0.035, 0.20, act) * (0.6 + 0.8 * cells.y);
                float crackK = (1.0 - smoothstep(w, w + 1.5 * aa, cells.x)) * min(1.0, 0.7 * w / max(aa, 0.0001) + 0.15);
                float open = smoothstep(0.85 - 0.55 * act, 0.95 - 0.5 * act, cells.y) * smoothstep(0.15, 0.6, act);
                float shore = exp(-max(R - d, 0.0) / (2.0 + 4.0 * act));
                float inLake = 1.0 - smoothstep(R - 0.5, R + 0.5, d);
                float flicker = 0.85 + 0.15 * sin(1.3 * uTime + 40.0 * cells.y);
                float heat = clamp(crackK * (0.30 + 0.7 * act) + 0.9 * open + shore * (0.5 + 0.5 * act), 0.0, 1.0);
                emission += lavaColour(0.25 + 0.65 * act * (0.6 + 0.4 * heat)) * flicker * heat * (0.35 + 2.4 * act) * inLake;
                albedo = mix(albedo, vec3(0.045, 0.035, 0.032) + vec3(0.05, 0.012, 0.0) * (1.0 - smoothstep(0.0, 0.4, cells.x)), inLake);
                lakeGlow = max(lakeGlow, inLake * act);
            }
        }
    }

    // 11. The moon's own glows.
    float gk = smoothstep(ROAD_HALF + 2.0, ROAD_HALF + 6.0, ad) * plainK * outPatera;
    if (gk > 0.0)
    {
        float crust;
        vec3 warm;
        vec3 g = glowAt(pw, Jpx, fp, latFp, awake, dist, crust, warm);
        albedo = mix(albedo, vec3(0.085, 0.075, 0.065) * (0.8 + 0.4 * vC.g), 0.85 * crust * gk);
        emission += (g + albedo * warm) * gk;
    }

    // 12. Detail on the normal and the albedo.
    n = normalize(n + vec3(d1.x, 0.0, d1.y) * 0.30 * df1 * (1.0 - 0.6 * roadK) + vec3(d2.x, 0.0, d2.y) * 0.16 * df2);
    albedo *= 1.0 + 0.18 * d1.z * df1 + 0.10 * d2.z * df2;

    // 13. Light.
    float sh = sunShadow(vPos, normalize(vN));
    vec3 colour = lightAll(albedo, n, vPos, sh);

    // 14. Frost sparkle and 15. the sheen of fresh glass, only while the key shows.
    bool keyShows = uSunK > 0.01 && max(uSunCol.r, max(uSunCol.g, uSunCol.b)) > 0.0;
    if (keyShows && dist < 70.0 && frost > 0.2)
    {
        vec2 d3 = texture(uDetail, uDetOff2 + vPos.xz / 0.13).rg * 2.0 - 1.0;
        vec3 nm = normalize(n + vec3(d3.x, 0.0, d3.y) * 1.6);
        float sp = pow(max(dot(nm, normalize(uSun - V)), 0.0), 240.0);
        float gate = hcell(ivec2(floor((vPos.xz + uCamCell) * 8.0)), 71) >= 0.96 ? 1.0 : 0.0;
        colour += uSunCol * sp * gate * 2.0 * exp(-dist / 50.0) * frost * sh * uSunK;
    }
    if (keyShows && flowIn > 0.0)
        colour += uSunCol * uSunK * pow(max(dot(reflect(V, n), uSun), 0.0), 60.0) * 0.35 * flowIn * smoothstep(0.3, 0.8, fresh) * sh;

    // 16. Emission, brightened by a bass hit over the lakes.
    colour += emission * (1.0 + 0.8 * hitGlow() * lakeGlow);
    fragColour = vec4(colour, 1.0);
}
