#version 330
// The far glow enlarged with a 3 x 3 tent, added to the near glow; the
// alpha adds the horizon's glow share of the sky, which the composing pass
// reads from here instead of computing it for every pixel.
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

uniform sampler2D Source;
uniform vec2 SourceTexel;
uniform float Weight;

float sky_glow_share(vec2 ndc);

vec3 at(float x, float y) { return texture(Source, uv + vec2(x, y) * SourceTexel).rgb; }

void main()
{
	vec3 corners = at(-1.0, -1.0) + at(1.0, -1.0) + at(-1.0, 1.0) + at(1.0, 1.0);
	vec3 edges = at(0.0, -1.0) + at(-1.0, 0.0) + at(1.0, 0.0) + at(0.0, 1.0);
	FragmentColor = vec4(Weight * (corners + 2.0 * edges + 4.0 * at(0.0, 0.0)) / 16.0, sky_glow_share(uv * 2.0 - 1.0));
}
