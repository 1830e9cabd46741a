// The half-size plume bodies laid over the scene: each scene pixel reads the half-size texel its
// centre falls in; the texel is premultiplied.
uniform sampler2D uHalf;

out vec4 fragColour;

void main()
{
    fragColour = texture(uHalf, gl_FragCoord.xy / (2.0 * vec2(textureSize(uHalf, 0))));
}
