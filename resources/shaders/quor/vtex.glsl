// The world maps as a vertex shader reads them: at their top level, since a vertex has no
// derivatives to choose a level from.
#ifndef QUOR_TEX_GLSL
#define QUOR_TEX_GLSL
#define BTEX(uv) textureLod(uBase, (uv), 0.0)
#define RTEX(uv) textureLod(uRoad, (uv), 0.0)
#define FTEX(uv) textureLod(uFeat, (uv), 0.0)
#endif
