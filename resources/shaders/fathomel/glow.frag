// A lamp's light to be added: a disc of glow (mode 0) or a beam along the quad's first axis (1).
#include "fathomel/light.glsl"

uniform vec3 uColor;
uniform float uMode;

in vec2 vQ;
in vec2 vUvA;
in vec2 vUvB;
in vec3 vRel;
out vec4 fragColor;

void main()
{
    float I;
    if (uMode < 0.5)
        I = exp(-3.5 * dot(vQ, vQ));
    else
    {
        float s = vQ.x / 2.0 + 0.5;
        I = pow(1.0 - s, 1.6) * exp(-2.5 * vQ.y * vQ.y) * smoothstep(0.0, 0.1, s);
    }
    fragColor = vec4(uColor * I * (1.0 - fogAmount(length(vRel))), 0.0);
}
