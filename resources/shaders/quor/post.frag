// Seam: a plain form of the post pass until the tone mapping and the dial are written: the scene
// at the exposure, under the premultiplied dashboard.
in vec2 vNdc;

uniform sampler2D uColour;
uniform sampler2D uDash;
uniform sampler2D uDashDark;
uniform float uDashOn;
uniform float uDashMix;
uniform vec4 uSceneBox;
uniform float uExpo;
uniform vec4 uDial;
uniform vec2 uStage;
uniform vec2 uNeedle;
uniform vec3 uNeedleCol;

out vec4 fragColour;

void main()
{
    vec2 uv = vNdc * 0.5 + 0.5;
    vec2 duv = vec2(uv.x, 1.0 - uv.y);
    vec4 d = vec4(0.0);
    if (uDashOn > 0.5)
        d = mix(texture(uDash, duv), texture(uDashDark, duv), uDashMix);
    vec3 scene = texture(uColour, (uv - uSceneBox.xy) / uSceneBox.zw).rgb * uExpo;
    fragColour = vec4(scene * (1.0 - d.a) + d.rgb, 1.0);
}
