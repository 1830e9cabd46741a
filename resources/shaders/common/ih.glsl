// The scenes' integer hash: one 32-bit value mixed by shifts and two multiplications, modulo 2^32.
// The C++ side (ui/windscreen/SceneHash.h) computes the same bits.
#ifndef COMMON_IH_GLSL
#define COMMON_IH_GLSL
uint ih(uint x)
{
    x ^= x >> 16u;
    x *= 0x7feb352du;
    x ^= x >> 15u;
    x *= 0x846ca68bu;
    x ^= x >> 16u;
    return x;
}
#endif
