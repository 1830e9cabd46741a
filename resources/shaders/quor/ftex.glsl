// The world maps as a fragment shader reads them: filtered.
#ifndef QUOR_TEX_GLSL
#define QUOR_TEX_GLSL
#define BTEX(uv) texture(uBase, (uv))
#define RTEX(uv) texture(uRoad, (uv))
#define FTEX(uv) texture(uFeat, (uv))
#endif
