// A particle: a soft round spot, premultiplied.
in vec4 vColour;
in vec2 vUV;

out vec4 fragColour;

void main()
{
    float r = length(vUV - 0.5) * 2.0;
    float a = 1.0 - smoothstep(0.0, 1.0, r);
    fragColour = vColour * (a * a);
}
