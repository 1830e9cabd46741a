// The hash of an index (a particle, a mote, an instance) and a seed, a float in [0, 1]; the CPU
// side (ui/windscreen/SceneHash.h) computes the same bits.
#include "common/ih.glsl"
#ifndef COMMON_HS_GLSL
#define COMMON_HS_GLSL
float hs(uint i, uint s)
{
    return float(ih((i * 0x9E3779B1u) ^ ih(s * 0x85EBCA77u))) * (1.0 / 4294967296.0);
}

float hs(int i, int s)
{
    return hs(uint(i), uint(s));
}
#endif
