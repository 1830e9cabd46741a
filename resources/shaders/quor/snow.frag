// Seam: the flakes' streak, premultiplied, onto the tone-mapped output.
in vec4 vColour;
in vec2 vUV;

uniform float uExpo;

out vec4 fragColour;

void main()
{
    fragColour = vColour * uExpo;
}
