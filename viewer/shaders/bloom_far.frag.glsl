#version 330
// The far glow: a quarter of the near glow's size, each texel a round
// Gaussian over 16 x 16 texels of it, in 64 bilinear samples.
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

uniform sampler2D Source;
uniform vec2 SourceTexel;

void main()
{
	vec3 sum = vec3(0.0);
	float total = 0.0;
	for (int j = 0; j < 8; ++j) {
		for (int i = 0; i < 8; ++i) {
			vec2 offset = vec2(float(2 * i - 7), float(2 * j - 7));
			float weight = exp(-dot(offset, offset) / 18.0);
			sum += weight * texture(Source, uv + offset * SourceTexel).rgb;
			total += weight;
		}
	}
	FragmentColor = vec4(sum / total, 1.0);
}
