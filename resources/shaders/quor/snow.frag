// A flake's streak over the tone-mapped output, with the snow's own exposure and gentle knee.
in vec4 vColour;
in vec2 vUV;

uniform float uExpo;

out vec4 fragColour;

void main()
{
    float a = pow(1.0 - abs(2.0 * vUV.y - 1.0), 1.4) * smoothstep(0.0, 0.25, vUV.x) * (1.0 - smoothstep(0.75, 1.0, vUV.x));
    vec3 c = vColour.rgb * a * uExpo;
    fragColour = vec4(c / (1.0 + 0.25 * max(c.r, max(c.g, c.b))), vColour.a * a);
}
