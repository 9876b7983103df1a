#version 330
// The near glow: a quarter of the scene's size, each texel the mean of a
// 4 x 4 block of the scene, in four bilinear samples; no alpha, to which
// the enlarging pass adds the sky's glow share.
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

uniform sampler2D Source;
uniform vec2 SourceTexel;

void main()
{
	vec3 sum = texture(Source, uv + vec2(-1.0, -1.0) * SourceTexel).rgb;
	sum += texture(Source, uv + vec2(1.0, -1.0) * SourceTexel).rgb;
	sum += texture(Source, uv + vec2(-1.0, 1.0) * SourceTexel).rgb;
	sum += texture(Source, uv + vec2(1.0, 1.0) * SourceTexel).rgb;
	FragmentColor = vec4(0.25 * sum, 0.0);
}
