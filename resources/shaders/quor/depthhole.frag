// The ground's shadow pass: depth only, leaving out the inner level's square as the colour pass does.
in vec3 vPos;

uniform float uHoleOn;
uniform vec4 uHole; // relative x, z min, x, z max

void main()
{
    if (uHoleOn > 0.5 && vPos.x > uHole.x && vPos.z > uHole.y && vPos.x < uHole.z && vPos.z < uHole.w)
        discard;
}
