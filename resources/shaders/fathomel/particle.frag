// A soft round flake, premultiplied.
in vec2 vUV;
in vec3 vColour;
in float vAlpha;
out vec4 fragColor;

void main()
{
    float r = length(2.0 * vUV - 1.0);
    float a = (1.0 - smoothstep(0.25, 1.0, r)) * vAlpha;
    fragColor = vec4(vColour * a, a);
}
