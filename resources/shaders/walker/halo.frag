// A halo's falloff, (1 - q^2)^3, added.
in vec2 vQ;
in vec3 vColour;
out vec4 fragColour;

void main()
{
    float q2 = dot(vQ, vQ);
    if (q2 >= 1.0)
        discard;
    float f = 1.0 - q2;
    fragColour = vec4(vColour * f * f * f, 0.0);
}
