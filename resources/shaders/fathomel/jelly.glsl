// The jellies' vertex stages: one instance per jelly, the bell's shape and frame, the pulse.
#ifndef FATHOMEL_JELLY_GLSL
#define FATHOMEL_JELLY_GLSL
in vec3 aPos;   // the jelly relative to the camera cell
in float aScale;
in vec3 aCol;   // body colour
in float aPhase; // pulse phase
in vec3 aAxis;  // unit
in float aAlpha;
in vec3 aGlow;  // glow colour
in float aTend; // tendril length factor
uniform mat4 uViewProj;

// The bell in its own frame (y along the axis): u around, v from the apex (0) to the rim (1),
// contraction c.
vec3 bell(float u, float v, float c)
{
    float r = pow(sin(v * 1.5707963), 0.72);
    float y = 0.8 * cos(v * 1.5707963);
    r *= 1.0 - 0.32 * c * v * v;
    y *= 1.0 + 0.26 * c;
    r *= 1.0 + 0.05 * sin(8.0 * u) * v * v;
    y -= 0.05 * v * v * v * cos(8.0 * u);
    return vec3(r * cos(u), y, r * sin(u));
}

mat3 bellFrame(vec3 up)
{
    vec3 side = abs(up.z) < 0.9 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 right = normalize(cross(up, side));
    vec3 fwd = cross(right, up);
    return mat3(right, up, fwd);
}

float contraction(float ph)
{
    float s = 0.5 + 0.5 * sin(ph);
    return s * s * s;
}
#endif
