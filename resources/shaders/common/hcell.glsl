// The hash of an integer cell and a seed, a float in [0, 1]: every random value of a scene's world
// is one of these, so the CPU side (ui/windscreen/SceneHash.h) finds the same world bit for bit.
#include "common/ih.glsl"
#ifndef COMMON_HCELL_GLSL
#define COMMON_HCELL_GLSL
float hcell(ivec2 c, uint s)
{
    return float(ih((uint(c.x) * 0x9E3779B1u) ^ ih((uint(c.y) * 0x85EBCA77u) ^ s))) * (1.0 / 4294967296.0);
}

float hcell(ivec2 c, int s)
{
    return hcell(c, uint(s));
}
#endif
