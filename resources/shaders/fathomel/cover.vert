// The dashboard's opaque rectangles at the near plane: drawn first, they fill the depth buffer so
// nothing under them is shaded.
in vec2 aPos; // NDC

void main()
{
    gl_Position = vec4(aPos, -1.0, 1.0);
}
