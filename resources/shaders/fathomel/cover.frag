// Depth only: colour writes are off while the cover draws.
out vec4 fragColor;

void main()
{
    fragColor = vec4(0.0);
}
