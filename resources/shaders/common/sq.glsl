// The square, for the falloffs the scenes write as x².
#ifndef COMMON_SQ_GLSL
#define COMMON_SQ_GLSL
float sq(float x)
{
    return x * x;
}

vec2 sq(vec2 x)
{
    return x * x;
}

vec3 sq(vec3 x)
{
    return x * x;
}
#endif
