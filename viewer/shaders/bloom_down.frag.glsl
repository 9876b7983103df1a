#version 330
// Half the size of the level above: a 13-tap filter that keeps a single
// bright pixel from flickering as it moves.
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

uniform sampler2D Source;
uniform vec2 SourceTexel;

vec3 at(float x, float y) { return texture(Source, uv + vec2(x, y) * SourceTexel).rgb; }

void main()
{
	vec3 centre = at(-1.0, -1.0) + at(1.0, -1.0) + at(-1.0, 1.0) + at(1.0, 1.0);
	vec3 outer = at(-2.0, -2.0) + at(2.0, -2.0) + at(-2.0, 2.0) + at(2.0, 2.0);
	vec3 cross = at(0.0, -2.0) + at(-2.0, 0.0) + at(2.0, 0.0) + at(0.0, 2.0);
	vec3 colour = 0.125 * centre + 0.03125 * outer + 0.0625 * cross + 0.125 * at(0.0, 0.0);
	FragmentColor = vec4(colour, 1.0);
}
