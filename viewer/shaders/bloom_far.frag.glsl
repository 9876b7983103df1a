#version 330
// The far glow, a sixteenth of the scene's size: each texel a round Gaussian
// over 16 x 16 texels of the near glow, in two passes of eight bilinear
// samples, along its rows (Direction (1, 0), into a target of the far
// glow's width and the near glow's height) and then its columns (0, 1).
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

uniform sampler2D Source;
uniform vec2 SourceTexel;
uniform vec2 Direction;

// exp(-x * x / 18) at x = -7, -5, ..., 7, and their sum.
const float weights[8] = float[8](0.0657285286, 0.2493522088, 0.6065306597, 0.9459594689,
                                  0.9459594689, 0.6065306597, 0.2493522088, 0.0657285286);
const float weight_sum = 3.7351417320;

void main()
{
	vec3 sum = vec3(0.0);
	for (int i = 0; i < 8; ++i)
		sum += weights[i] * texture(Source, uv + float(2 * i - 7) * Direction * SourceTexel).rgb;
	FragmentColor = vec4(sum / weight_sum, 1.0);
}
