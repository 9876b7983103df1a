#version 330
// Light to screen: the stars with their bloom over the sky, compressed by
// the brightest channel so that a dense burst keeps its hue instead of
// turning white, then encoded for display (gamma 2).
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

uniform sampler2D Scene;
uniform sampler2D Bloom;
uniform float BloomStrength;
uniform float SkyStrength;
uniform float Exposure;

vec3 sky_light(vec2 ndc);

void main()
{
	vec3 light = texelFetch(Scene, ivec2(gl_FragCoord.xy), 0).rgb;
	light += BloomStrength * texture(Bloom, uv).rgb + SkyStrength * sky_light(uv * 2.0 - 1.0);
	light *= Exposure;
	float peak = max(max(light.r, light.g), light.b);
	vec3 colour = peak > 0.0 ? light * ((1.0 - exp(-peak)) / peak) : vec3(0.0);
	FragmentColor = vec4(sqrt(colour), 1.0);
}
