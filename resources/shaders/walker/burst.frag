// A burst particle: a soft round point, added.
in vec2 vQ;
in vec3 vColour;
out vec4 fragColour;

void main()
{
    float q2 = dot(vQ, vQ);
    if (q2 >= 1.0)
        discard;
    float f = 1.0 - q2;
    fragColour = vec4(vColour * f * f, 0.0);
}
