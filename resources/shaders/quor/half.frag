// The plume bodies drawn at half size, laid over the scene: each scene pixel takes the premultiplied
// half-size texel its centre falls in.
uniform sampler2D uHalf;

out vec4 fragColour;

void main()
{
    ivec2 size = textureSize(uHalf, 0);
    ivec2 texel = min(ivec2(gl_FragCoord.xy * 0.5), size - 1);
    fragColour = texelFetch(uHalf, texel, 0);
}
