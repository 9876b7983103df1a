#version 330
// Light to screen: the scene with its bloom, compressed by its brightest
// channel so that a dense burst keeps its hue instead of turning white.
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

uniform sampler2D Scene;
uniform sampler2D Bloom;
uniform float BloomStrength;
uniform float Exposure;

void main()
{
	vec3 light = (texture(Scene, uv).rgb + BloomStrength * texture(Bloom, uv).rgb) * Exposure;
	float peak = max(max(light.r, light.g), light.b);
	vec3 colour = peak > 0.0 ? light * ((1.0 - exp(-peak)) / peak) : vec3(0.0);
	FragmentColor = vec4(pow(colour, vec3(1.0 / 2.2)), 1.0);
}
