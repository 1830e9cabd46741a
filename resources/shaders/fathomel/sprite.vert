// A quad across the line of sight, six vertices from the vertex index: the visitor's sprite and
// its lamps' glows.
#include "fathomel/common.glsl"

uniform vec3 uCenter; // relative to the camera cell
uniform vec3 uAxisA;  // half axes
uniform vec3 uAxisB;
uniform vec4 uRect0; // atlas cells: left u, top v, right u, bottom v
uniform vec4 uRect1;
uniform mat4 uViewProj;

out vec2 vQ;
out vec2 vUvA;
out vec2 vUvB;
out vec3 vRel;

void main()
{
    int id = gl_VertexID;
    vec2 q = vec2((id == 1 || id == 2 || id == 4) ? 1.0 : -1.0, (id == 2 || id == 4 || id == 5) ? 1.0 : -1.0);
    vec3 p = uCenter + uAxisA * q.x + uAxisB * q.y;
    vec2 s = q / 2.0 + 0.5;
    vUvA = vec2(mix(uRect0.x, uRect0.z, s.x), mix(uRect0.w, uRect0.y, s.y));
    vUvB = vec2(mix(uRect1.x, uRect1.z, s.x), mix(uRect1.w, uRect1.y, s.y));
    vQ = q;
    vRel = p - uCamRel;
    gl_Position = uViewProj * vec4(p, 1.0);
}
