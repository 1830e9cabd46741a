// The sky over the moon, traced per pixel: the far massifs over the horizon, the plain beyond it,
// and above it the Milky Way, the stars, the Sun with its glare, Jupiter (bands, aurora, lightning,
// the sunset and eclipse at its limb, the rings' hairline), Europa and Ganymede and the airglow.
#include "quor/ftex.glsl"
#include "quor/common.glsl"
#include "quor/light.glsl"

in vec2 vNdc;

uniform sampler2D uNoise;
uniform vec3 uCamFwd, uCamRight, uCamUp;
uniform vec2 uTanHalf;
uniform float uShear;
uniform float uPxAng;   // a pixel's angle (rad)
uniform vec3 uJupR, uJupU, uJupAxis;
uniform float uJupSin, uJupCos;
uniform float uJupT;    // drives the bands' drift
uniform float uSep;     // the Sun's angular distance from Jupiter's centre
uniform float uRho;     // Jupiter's angular radius
uniform vec4 uMoon[2];  // direction, sine of the angular radius
uniform vec3 uMoonAlb[2];
uniform float uAurora;  // the bass hit's aurora on Jupiter
uniform float uFlux;    // the flux tube's footprint
uniform vec3 uJupSunCol; // the Sun's light at Jupiter and the moons
uniform float uJupK;    // Jupiter's sunlit disc against the exposure
uniform float uFlat;    // the Sun's disc flattened in the haze
uniform float uAir;     // the moon's airglow
uniform vec3 uBandH, uBandT, uBandN; // the Milky Way's frame
uniform vec3 uFar;      // the plain beyond the horizon
uniform vec3 uGKey, uGKeyCol, uGAmb; // the ground light, for the massifs
uniform vec3 uSunUp;    // the disc over the skyline, its glare, the glare without Jupiter's cover

out vec4 fragColour;

const float AUR_DAY = 2.2; // the aurora's lift where the disc is sunlit, so a hit reads by day
const float RING_K = 0.2;  // the rings' hairline in the eclipse

vec4 nz(vec2 uv)
{
    return textureLod(uNoise, uv, 0.0);
}

// smoothstep that also falls: from 0 at a to 1 at b whichever is larger.
float ramp(float a, float b, float x)
{
    float t = clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

float wrapPi(float a)
{
    return a - TAU * floor((a + 3.14159265) / TAU);
}

// Jupiter's clouds by latitude (north positive) and longitude, radians.
vec3 jupiterColour(float lat, float lon, float T)
{
    float L = degrees(lat);
    float drift = T * (0.0040 + 0.0030 * sin(13.0 * lat + 0.6) + 0.0015 * sin(29.0 * lat));
    float lo = lon + drift;
    vec4 t1 = nz(vec2(lo * 0.159 * 2.0, 0.70 * lat + 0.31));
    vec4 t2 = nz(vec2(lo * 0.159 * 6.0 + 0.4, 2.4 * lat + 0.77));
    float la = L + 2.2 * (t1.r - 0.5) + 0.9 * (t2.g - 0.5) * (1.0 + smoothstep(10.0, 40.0, abs(L)));

    float belt = smoothstep(6.6, 7.8, la) * (1.0 - smoothstep(17.6, 18.8, la))
                 + 0.95 * smoothstep(6.4, 7.6, -la) * (1.0 - smoothstep(19.6, 20.8, -la))
                 + 0.62 * smoothstep(23.5, 24.6, la) * (1.0 - smoothstep(29.4, 30.5, la))
                 + 0.52 * smoothstep(27.5, 28.6, -la) * (1.0 - smoothstep(33.4, 34.5, -la))
                 + 0.36 * smoothstep(35.5, 36.6, abs(la)) * (1.0 - smoothstep(40.4, 41.5, abs(la)));
    belt = clamp(belt, 0.0, 1.0);

    vec3 zone = vec3(0.98, 0.94, 0.84);
    vec3 beltCol = mix(vec3(0.80, 0.58, 0.40), vec3(0.58, 0.32, 0.18),
                       clamp(0.5 + 0.5 * sin(0.21 * la + 1.3) + 0.4 * (t2.b - 0.5), 0.0, 1.0));
    beltCol = mix(beltCol, vec3(0.36, 0.21, 0.12), smoothstep(11.0, 17.0, la) * smoothstep(0.0, 1.0, belt) * 0.7);
    vec3 c = mix(zone, beltCol, belt);

    float fest = smoothstep(0.62, 0.80, nz(vec2(lo * 0.159 * 10.0, 0.05 * la + 0.2)).b) * exp(-sq((la - 4.0) / 2.5));
    c = mix(c, vec3(0.34, 0.40, 0.52), 0.7 * fest);

    c = mix(c, vec3(0.60, 0.61, 0.64) * (0.85 + 0.3 * t2.r), smoothstep(42.0, 62.0, abs(la)));
    c *= 0.90 + 0.16 * (t2.g - 0.5) * 2.0;

    float gl = wrapPi(lon - 0.9 - 0.0073 * T);
    float e = sq(gl / 0.235) + sq((L + 22.0) / 6.5);
    float swirl = nz(vec2(1.5 * gl + 0.5, 0.08 * (L + 22.0) + 0.15 * e)).g;
    vec3 spot = mix(vec3(0.88, 0.42, 0.24), vec3(0.70, 0.22, 0.12), 0.7 * (1.0 - smoothstep(0.0, 0.6, e))) * (0.86 + 0.28 * swirl);
    c = mix(c, vec3(0.99, 0.95, 0.86), ramp(1.7, 1.0, e) * smoothstep(0.7, 1.05, e) * 0.75);
    c = mix(c, spot, 0.96 * (1.0 - smoothstep(0.6, 1.0, e)));

    float luma = dot(c, vec3(0.30, 0.55, 0.15));
    c = clamp(vec3(luma) + 1.18 * (c - vec3(luma)), 0.0, 1.0);

    for (int k = 0; k < 3; ++k)
    {
        float ol = wrapPi(lon - 2.1 - 1.3 * float(k) - 0.0012 * T);
        float eo = sq(ol / 0.06) + sq((L + 33.5) / 1.6);
        c = mix(c, vec3(0.97, 0.95, 0.92), 0.8 * (1.0 - smoothstep(0.4, 1.0, eo)));
    }
    return c;
}

void main()
{
    vec3 dir = normalize(uCamFwd + uCamRight * vNdc.x * uTanHalf.x + uCamUp * (vNdc.y - uShear) * uTanHalf.y);
    float az = atan(dir.x, -dir.z) / TAU;
    float el = asin(clamp(dir.y, -1.0, 1.0));

    // The far massifs, two layers; the nearer one that covers the pixel wins.
    if (el <= 0.13)
    {
        for (int k = 0; k < 2; ++k)
        {
            float fk = float(k);
            float D = k == 0 ? 6000.0 : 14000.0;
            float u0 = az * (k == 0 ? 3.0 : 2.0) + 0.37 * fk;
            float hA = nz(vec2(u0, 0.81 + 0.07 * fk)).r;
            float hB = nz(vec2(4.0 * u0, 0.33 + 0.07 * fk)).g;
            float peak = smoothstep(0.55, 0.95, hA);
            float H = (k == 0 ? 40.0 + 520.0 * peak * peak : 80.0 + 1600.0 * peak * peak) * (0.85 + 0.3 * hB);
            float drop = D * D * 0.5 / QUOR_R;
            float top = atan((H - uCamRel.y - drop) / D);
            if (el < top && dir.y > -0.02)
            {
                float side = clamp(60.0 * (nz(vec2(u0 + 0.004, 0.81 + 0.07 * fk)).r - hA), -1.0, 1.0);
                vec3 dh = normalize(vec3(dir.x, 0.0, dir.z));
                vec3 rt = vec3(-dh.z, 0.0, dh.x);
                vec3 nn = normalize(-0.75 * dh + vec3(0.0, 0.55, 0.0) - 0.6 * side * rt);
                vec3 albedo = mix(vec3(0.66, 0.56, 0.34), vec3(0.80, 0.74, 0.55), hB) * (k == 0 ? 1.0 : 0.92);
                vec3 pm = uCamRel + D * dh;
                pm.y = uCamRel.y + D * tan(el) + drop;
                vec3 colour = albedo * (uGKeyCol * max(dot(nn, uGKey), 0.0) * quorTerm(pm) + 0.6 * uGAmb + 0.6 * uAirglow);
                fragColour = vec4(mix(colour, uFar, ramp(0.0, -0.02, dir.y)), 1.0);
                return;
            }
        }
    }

    if (dir.y < -0.0018)
    {
        fragColour = vec4(uFar, 1.0);
        return;
    }

    float day = 1.0 - uDark; // the eye is set to the sunlit ground by day
    vec3 col = vec3(0.0);

    // The Milky Way.
    float blat = asin(clamp(dot(dir, uBandN), -1.0, 1.0));
    float blon = atan(dot(dir, uBandT), dot(dir, uBandH)) / TAU;
    float halo = exp(-sq(blat / 0.20));
    if (halo > 0.01 && day < 0.9)
    {
        float core = exp(-sq(blat / 0.075));
        vec4 cl = nz(vec2(6.0 * blon, 2.3 * blat + 0.5));
        float lane = smoothstep(0.45, 0.7, cl.g) * exp(-sq((blat + 0.015) / 0.045));
        float mw = (0.8 * core + 0.35 * halo) * (0.5 + 0.8 * cl.r) * (1.0 - 0.6 * lane);
        col += mix(vec3(0.56, 0.62, 0.84), vec3(0.80, 0.74, 0.66), smoothstep(0.35, 0.75, cl.b)) * mw * 0.075 * (1.0 - 0.6 * day);
    }

    // Steady stars in cells of azimuth and elevation; cells too small to resolve fade out.
    for (int l = 0; l < 2; ++l)
    {
        if (l == 1 && day > 0.9)
            break;
        float N = l == 0 ? 420.0 : 1100.0;
        float probability = l == 0 ? 0.07 : 0.14;
        vec2 ae = vec2(az + 0.5, el / TAU + 0.5) * N;
        vec2 fl = floor(ae);
        ivec2 cell = ivec2(mod(fl.x, N), fl.y);
        vec2 f = ae - fl;
        int s = 8 * l;
        float cellAngle = TAU / N;
        float keep = smoothstep(2.5, 6.0, cellAngle / uPxAng) * (l == 0 ? 1.0 : 1.0 - 0.7 * day);
        if (hcell(cell, s + 3) < probability * (1.0 + 1.3 * halo) * keep)
        {
            vec2 sc = vec2(hcell(cell, s + 4), hcell(cell, s + 5));
            float dpx = length(f - sc) * cellAngle / uPxAng;
            float mag = hcell(cell, s + 6);
            float brightness = (l == 0 ? 0.35 + 1.6 * mag * mag * mag : 0.08 + 0.45 * mag * mag) * (1.0 - 0.45 * day);
            vec3 colour = mix(vec3(0.70, 0.82, 1.0), vec3(1.0, 0.86, 0.68), hcell(cell, s + 7));
            col += colour * exp(-0.75 * dpx * dpx) * brightness;
        }
    }

    // The Sun, its disc flattened across Jupiter's limb in the haze, and its glare.
    float cs = dot(dir, uSun);
    float th = sqrt(max(2.0 - 2.0 * cs, 0.0));
    vec3 sunC = vec3(0.0);
    if (uSunUp.x > 0.0 || uSunUp.y > 0.0)
    {
        vec3 e = dir - uSun * cs;
        vec3 radial = normalize(uJup - uSun * dot(uJup, uSun) + 1e-6);
        float er = dot(e, radial);
        float et = length(e - radial * er);
        float tha = sqrt(et * et + sq(er / (1.0 - 0.7 * uFlat)));
        sunC = uSunCol * (ramp(0.0011, 0.0006, tha) * 40.0 * uSunUp.x
                          + (2.0 * exp(-tha / 0.0045) + 0.12 * exp(-tha / 0.03) + 0.03 * exp(-th / 0.2)) * uSunUp.y);
    }

    float behind = uRho - uSep; // positive: the Sun behind the limb
    float near = ramp(uRho + 0.06, uRho, uSep);
    float dep = clamp(behind / 0.0803, 0.0, 1.0);
    vec3 jcol = vec3(0.0);
    float cover = 0.0;
    if (dot(dir, uJup) > uJupCos - 0.03)
    {
        float u = dot(dir, uJupR) / uJupSin;
        float v = dot(dir, uJupU) / uJupSin;
        float r = sqrt(u * u + v * v);
        float pxN = uPxAng / uJupSin; // a pixel in Jupiter radii
        float edge = 1.0 - smoothstep(1.0 - 1.2 * pxN, 1.0 + 0.6 * pxN, r);
        vec2 sunWay = vec2(dot(uSun, uJupR), dot(uSun, uJupU));
        vec2 spd = length(sunWay) < 1e-5 ? vec2(-1.0, 0.0) : normalize(sunWay);

        if (edge > 0.0)
        {
            float z = sqrt(max(1.0 - r * r, 0.0));
            vec3 n = u * uJupR + v * uJupU - z * uJup;
            float lat = asin(clamp(dot(n, uJupAxis), -1.0, 1.0));
            vec3 ax = normalize(cross(uJupAxis, uJup));
            vec3 azv = cross(uJupAxis, ax);
            float lon = atan(dot(n, ax), dot(n, azv));
            vec3 jc = jupiterColour(lat, lon, uJupT);
            float l = dot(n, uSun);
            float lit = smoothstep(-0.05, 0.28, l);
            float limb = 0.5 + 0.5 * sqrt(z);
            vec3 term = mix(vec3(1.0, 0.72, 0.55), vec3(1.0), smoothstep(0.0, 0.35, l));
            jcol = jc * term * uJupSunCol * lit * limb * 0.95 * uJupK + 0.0035 * jc;

            // The aurora: the ovals, the polar caps, the flux tube's footprint.
            float oval = exp(-sq((abs(lat) - 1.20) / 0.075)) * (0.65 + 0.35 * nz(vec2(0.5 * lon, lat)).b);
            float cap = smoothstep(1.0, 1.35, abs(lat));
            float foot = exp(-(sq((lat - 1.10) / 0.03) + sq((lon - 0.55) / 0.08)));
            float north = lat > 0.0 ? 1.0 : 0.0;
            jcol += vec3(0.42, 0.40, 1.0) * uAurora * (1.0 + AUR_DAY * lit)
                    * (2.6 * oval + 0.9 * cap + 0.35 * ramp(0.35, 0.0, z) * north);
            jcol += vec3(0.75, 0.85, 1.0) * uFlux * 3.0 * foot;

            // Lightning on the night side.
            float st = floor(1.7 * uTime);
            if (fract(sin(12.9898 * st) * 43758.5453) >= 0.993)
            {
                vec2 lp = (vec2(fract(sin(7.1 * st) * 911.3), fract(sin(3.3 * st) * 377.1)) - 0.5) * 1.3;
                vec2 dl = vec2(u, v) - lp;
                jcol += vec3(0.8, 0.85, 1.0) * 0.25 * exp(-dot(dl, dl) / 0.0012) * (1.0 - lit);
            }
        }
        cover = max(edge, 0.0);

        vec2 radialUv = vec2(u, v) / max(r, 0.0001);
        if (uAurora > 0.01 && r > 0.98)
        {
            vec2 axisUv = vec2(dot(uJupAxis, uJupR), dot(uJupAxis, uJupU));
            float pv = dot(radialUv, normalize(axisUv));
            float arc = exp(-max(r - 1.0, 0.0) / 0.035) * smoothstep(0.80, 0.98, abs(pv)) * (pv > 0.0 ? 1.0 : 0.6);
            col += vec3(0.42, 0.40, 1.0) * uAurora * (1.0 + 1.8 * day) * arc * 1.6 * (1.0 - cover);
        }

        // The sunset and the eclipse at the limb.
        if (near > 0.0)
        {
            float onset = smoothstep(-0.002, 0.003, behind);
            float pa = dot(radialUv, spd);
            float lobe = pow(0.5 + 0.5 * pa, mix(7.0, 1.3, sqrt(dep)));
            float w = (1.6 * pxN + 0.0022) * (1.0 + 1.4 * (1.0 - dep) * lobe * onset);
            float ring = exp(-sq((r - 1.0 - 0.3 * w) / w))
                         * (onset * (mix(7.0, 0.18, sqrt(dep)) * lobe + mix(0.20, 0.28, dep)) * mix(1.0, 0.35, dep)
                            + (1.0 - onset) * near * near * 2.5 * lobe);
            vec3 limbLight = ring * mix(vec3(1.0, 0.30, 0.10), vec3(1.0, 0.86, 0.64), lobe * (1.0 - 0.6 * dep));
            float haze = exp(-max(r - 1.0, 0.0) / mix(0.09, 0.025, dep)) * (r >= 1.0 ? 1.0 : 0.0)
                         * (mix(1.1, 0.04, sqrt(dep)) * lobe * near + 0.04 * onset);
            limbLight += haze * vec3(1.0, 0.64, 0.42);
            float hair = exp(-sq(dot(dir, uJupAxis) / max(0.8 * uPxAng, 1e-5))) * smoothstep(1.0, 1.04, r)
                         * (0.20 * (1.0 - smoothstep(1.76, 1.84, r)) + 0.05 * (1.0 - smoothstep(1.9, 2.6, r)))
                         * (0.3 + lobe * (1.0 + 5.0 * (1.0 - dep))) * near * RING_K;
            limbLight += hair * vec3(0.95, 0.85, 0.75);
            vec3 ts = normalize(cross(uSun, vec3(0.0, 1.0, 0.0)));
            vec3 us = cross(ts, uSun);
            float sa = atan(dot(dir, us), dot(dir, ts));
            float streamers = 0.6 + 0.4 * sin(5.0 * sa + 1.3) * sin(3.0 * sa);
            float corona = (0.9 * exp(-th / 0.010) + 0.5 * exp(-th / 0.024) * streamers) * (1.0 - smoothstep(0.0, 0.035, behind))
                           * smoothstep(-0.004, 0.001, behind) * 1.4 * uSunUp.z;
            limbLight += corona * vec3(0.92, 0.94, 1.0);
            col += limbLight * (1.0 - cover);
        }
    }

    // Jupiter's disc hides the Sun and the sky behind it.
    col = mix(col + sunC, jcol, cover);

    // The flash at ingress.
    float ingress = smoothstep(-0.003, 0.0005, behind) * (1.0 - smoothstep(0.0, 0.03, behind));
    if (ingress * uSunUp.z > 0.0)
        col += vec3(1.0, 0.82, 0.60) * ingress * (3.5 * exp(-th / 0.005) + 1.3 * exp(-th / 0.02) + 0.35 * exp(-th / 0.07)) * (1.0 - 0.7 * dep)
               * uSunUp.z;

    // Europa and Ganymede.
    float mc = 0.0;
    vec3 moonCol = vec3(0.0);
    for (int i = 0; i < 2; ++i)
    {
        vec3 M = uMoon[i].xyz;
        float s = uMoon[i].w;
        if (dot(dir, M) < sqrt(1.0 - s * s) - 0.0005)
            continue;
        vec3 r = normalize(cross(M, vec3(0.0, 1.0, 0.0)));
        vec3 u = cross(r, M);
        float x = dot(dir, r) / s;
        float y = dot(dir, u) / s;
        float rr = x * x + y * y;
        float edge = 1.0 - smoothstep(1.0 - 1.5 * uPxAng / s, 1.0 + 0.8 * uPxAng / s, rr);
        if (edge <= 0.0)
            continue;
        float z = sqrt(max(1.0 - rr, 0.0));
        vec3 n = x * r + y * u - z * M;
        float lit = smoothstep(-0.04, 0.20, dot(n, uSun)) * uJupSunCol.r / 2.1;
        mc = max(mc, edge);
        moonCol += uMoonAlb[i] * lit * 1.05 * (0.6 + 0.4 * z) * edge;
    }
    col = mix(col, moonCol, mc);

    // The airglow, low over the horizon.
    float up = max(el, 0.0);
    col += uAir * (vec3(0.050, 0.008, 0.006) * exp(-up / 0.09) + vec3(0.006, 0.022, 0.010) * exp(-up / 0.025));
    fragColour = vec4(col, 1.0);
}
