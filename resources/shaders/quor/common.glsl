// The moon's ground as every world shader sees it: the tiled base map, the road and its paterae,
// the lava flows' feature map, the ground's height and the projection with the moon's curvature.
// Positions are relative to uCamCell, a whole-metre point. The CPU's ground height
// (ui/editions/b/world/QuorTerrain.cpp) is the same function of the same maps. A stage includes
// vtex.glsl or ftex.glsl first, for the texture-read macros.
#ifndef QUOR_COMMON_GLSL
#define QUOR_COMMON_GLSL
#include "common/hcell.glsl"
#include "common/hs.glsl"
#include "common/sq.glsl"

uniform sampler2D uBase;  // R swell, G the mesas' field, B roughness, A colour regions; tiled
uniform vec2 uCamCell;    // the whole-metre world x, z positions are relative to
uniform vec2 uCamFrac;    // the camera's x, z minus uCamCell
uniform vec2 uOff0, uOff1, uOff2; // where the relative origin falls in the three tiled layers
uniform vec3 uCamRel;     // the camera: x, eye height, z
uniform float uTime;      // seconds
uniform sampler2D uRoad;  // R signed distance from the centreline, G road height, B patera + 1
uniform vec2 uRoadOrg;    // the road map's corner
uniform sampler2D uFeat;  // R flow distance (encoded), G freshness, B red deposits, A frost
uniform vec2 uFeatOrg;    // the feature map's corner
uniform vec2 uLoopC;      // the road loop's centre
uniform vec4 uCaldA[12];  // centre x, z, floor radius, wall width
uniform vec4 uCaldB[12];  // depth, rim height, outer radius, the plain's height at the centre
uniform vec4 uCaldC[12];  // lake radius, activity, two values not read
uniform int uCaldN;

const float ROAD_SPAN = 3200.0;
const float ROAD_HALF = 4.0;
const float FEAT_SPAN = 4800.0;
const float L0 = 2400.0;
const float L1 = 300.0;
const float L2 = 48.0;
const float QUOR_R = 1821600.0;
const float TAU = 6.2831853;

// The signed distance from the road's centreline (positive to the right) and the road's height.
vec2 roadDist(vec2 pr)
{
    return RTEX((pr - uRoadOrg) / ROAD_SPAN).rg;
}

vec4 featAt(vec2 pr)
{
    return FTEX((pr - uFeatOrg) / FEAT_SPAN);
}

// The patera whose reach pr lies in, or -1.
int calderaAt(vec2 pr)
{
    ivec2 t = ivec2(floor((pr - uRoadOrg) * (256.0 / ROAD_SPAN)));
    if (t.x < 0 || t.y < 0 || t.x > 255 || t.y > 255)
        return -1;
    int i = int(texelFetch(uRoad, t, 0).b + 0.5) - 1;
    return i < 12 ? i : -1;
}

// The patera's height, how much it replaces the terrain, and how much it pushes the mesas back.
vec3 calderaField(vec2 pr)
{
    int i = calderaAt(pr);
    if (i < 0)
        return vec3(0.0);
    vec4 A = uCaldA[i];
    vec4 B = uCaldB[i];
    float d = length(pr - A.xy);
    float rim = A.z + A.w;
    float push = 0.16 * (1.0 - smoothstep(rim, rim + 160.0, d));
    if (d >= B.z)
        return vec3(0.0, 0.0, push);
    if (d < rim)
        return vec3(B.w - B.x + (B.x + B.y) * smoothstep(A.z, rim, d), 1.0, push);
    float r = (d - rim) / (B.z - rim);
    return vec3(B.w + B.y * sq(1.0 - r), 1.0 - smoothstep(0.0, 1.0, r), push);
}

// The terrain's height at pr, ad metres from the road's centreline, with its four samples.
float terrainH(vec2 pr, float ad, out vec4 a, out vec4 b, out vec4 c, out vec4 f)
{
    a = BTEX(uOff0 + pr / L0);
    b = BTEX(uOff1 + pr / L1);
    c = BTEX(uOff2 + pr / L2);
    f = featAt(pr);
    vec3 k = calderaField(pr);
    float plain = (a.r - 0.5) * 26.0 + (b.r - 0.5) * 5.0;
    float m = 0.86 * a.g + 0.14 * b.g - 0.11 * (1.0 - smoothstep(30.0, 160.0, ad)) - k.z;
    float mesa = (28.0 * smoothstep(0.684, 0.716, m) + 16.0 * smoothstep(0.768, 0.792, m)) * (0.9 + 0.2 * b.b);
    float fine = (c.b - 0.5) * 0.9 + (c.r - 0.5) * 0.35;
    float lobe = 1.5 * (1.0 - smoothstep(-5.0, 0.0, (f.r - 0.5) * 48.0));
    return mix(plain + mesa + fine + lobe, k.x, k.y);
}

// The ground's height: the graded track with a shallow dip along its edges, then the terrain.
float floorH(vec2 pr, out vec4 a, out vec4 b, out vec4 c, out vec4 f, out float d)
{
    vec2 road = roadDist(pr);
    d = road.x;
    float ad = abs(d);
    float t = terrainH(pr, ad, a, b, c, f);
    float w = smoothstep(ROAD_HALF + 2.5, 45.0, ad);
    return mix(road.y, t, w) - 0.10 * smoothstep(ROAD_HALF, ROAD_HALF + 1.2, ad) * (1.0 - smoothstep(ROAD_HALF + 2.0, ROAD_HALF + 5.0, ad));
}

float floorH(vec2 pr)
{
    vec4 a, b, c, f;
    float d;
    return floorH(pr, a, b, c, f, d);
}

// How far below the camera's tangent plane a point lies on the curved moon.
float curveDrop(vec3 p)
{
    vec2 r = p.xz - uCamRel.xz;
    return dot(r, r) * 0.5 / QUOR_R;
}

// The colour passes' projection, with the moon's curvature.
vec4 project(mat4 VP, vec3 p)
{
    return VP * vec4(p.x, p.y - curveDrop(p), p.z, 1.0);
}
#endif
