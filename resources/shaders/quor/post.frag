// The output: the scene exposed, its highlights compressed by a knee and vignetted, under the
// premultiplied dashboard picture, with the dial's needle and its soft shadow.
in vec2 vNdc;

uniform sampler2D uColour;   // the scene target
uniform sampler2D uDash;     // the light dashboard
uniform sampler2D uDashDark; // the dark dashboard
uniform float uDashOn;
uniform float uDashMix;
uniform vec4 uSceneBox;      // the scene target's corner and size, as fractions of the view
uniform float uExpo;
uniform vec4 uDial;          // pivot x, y and radius in stage pixels; output pixels per stage pixel
uniform vec2 uStage;
uniform vec2 uNeedle;        // the needle's way, stage pixels, y down
uniform vec3 uNeedleCol;

out vec4 fragColour;

// Highlights above 0.75 compress toward 1 and wash toward white.
vec3 knee(vec3 c)
{
    float m = max(c.r, max(c.g, c.b));
    if (m <= 0.75)
        return c;
    float k = 0.75 + 0.25 * (1.0 - exp(-(m - 0.75) / 0.25));
    return mix(c * k / m, vec3(k), smoothstep(1.4, 4.0, m) * 0.75);
}

// The needle's signed distance: a tapering blade, a short tail and the cap over the painted hub.
float needleDistance(vec2 q)
{
    float R = uDial.z;
    float along = dot(q, uNeedle);
    float side = abs(q.x * uNeedle.y - q.y * uNeedle.x);
    float tip = 0.82 * R;
    float tail = 0.17 * R;
    float halfWidth = along >= 0.0 ? mix(0.050, 0.012, min(along / tip, 1.0)) * R : 0.042 * R;
    return min(max(side - halfWidth, max(-tail - along, along - tip)), length(q) - 0.085 * R);
}

void main()
{
    vec2 uv = vNdc * 0.5 + 0.5;
    vec2 duv = vec2(uv.x, 1.0 - uv.y);
    vec4 d = vec4(0.0);
    if (uDashOn > 0.5)
    {
        if (uDashMix < 0.002)
            d = texture(uDash, duv);
        else if (uDashMix > 0.998)
            d = texture(uDashDark, duv);
        else
            d = mix(texture(uDash, duv), texture(uDashDark, duv), uDashMix);
    }

    vec3 colour;
    if (d.a > 0.996)
        colour = d.rgb; // the plate is opaque: the scene is not read
    else
    {
        vec3 scene = knee(texture(uColour, (uv - uSceneBox.xy) / uSceneBox.zw).rgb * uExpo);
        vec2 v = vNdc * vec2(0.8, 1.0);
        colour = scene * (1.0 - 0.16 * dot(v, v)) * (1.0 - d.a) + d.rgb;
    }

    if (uDial.z > 0.0)
    {
        vec2 q = duv * uStage - uDial.xy;
        if (max(abs(q.x), abs(q.y)) < uDial.z)
        {
            // The needle stands a few millimetres proud of the dial and casts a soft shadow.
            colour *= 1.0 - 0.3 * clamp(0.5 - needleDistance(q - vec2(0.5, 0.9)) / max(1.2, 1.0 / uDial.w), 0.0, 1.0);
            colour = mix(colour, uNeedleCol, clamp(0.5 - needleDistance(q) * uDial.w, 0.0, 1.0));
        }
    }
    fragColour = vec4(colour, 1.0);
}
