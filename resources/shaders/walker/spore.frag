// A spore's streak: soft across, soft at both ends.
in vec2 vAcross;
in vec3 vColour;
out vec4 fragColour;

void main()
{
    float across = 1.0 - vAcross.y * vAcross.y;
    float ends = smoothstep(0.0, 0.3, vAcross.x) * smoothstep(0.0, 0.3, 1.0 - vAcross.x);
    fragColour = vec4(vColour * across * across * (0.4 + 0.6 * ends), 0.0);
}
