// The sky: one triangle over the whole frame at depth 1, so it fills only what is still empty.
in float aZero;

out vec2 vNdc;

void main()
{
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p + aZero, 1.0, 1.0);
}
