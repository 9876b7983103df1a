#version 330
// Light to screen: the stars with their bloom over the sky, compressed by
// the brightest channel so that a dense burst keeps its hue instead of
// turning white, then encoded for display (gamma 2). With BLOOM defined the
// bloom texture's alpha carries the horizon's glow share, computed at its
// size; without, there is no bloom and the sky is computed here. With
// SKY_ONLY as well it draws the sky alone, as it is wherever no light is.
// With HALOS the stars' halos and trails, drawn into a smaller picture,
// are enlarged and added to the scene's cores.
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

uniform sampler2D Scene;
uniform sampler2D Bloom;
#ifdef HALOS
uniform sampler2D Halos;
#endif
uniform float BloomStrength;
uniform float SkyStrength;
uniform float Exposure;

// Where a core starts to whiten, in the brightest channel's light.
const float whiten_from = 4.0;
// The light below which the display encoding is nearly linear.
const float toe = 0.005;

vec3 sky_light(vec2 ndc);
vec3 sky_light_with(vec2 ndc, float glow_share);

void main()
{
#ifdef SKY_ONLY
	vec3 light = vec3(0.0);
#else
	vec3 light = texelFetch(Scene, ivec2(gl_FragCoord.xy), 0).rgb;
#endif
#ifdef HALOS
	light += texture(Halos, uv).rgb;
#endif
	vec2 ndc = uv * 2.0 - 1.0;
#ifdef BLOOM
	vec4 bloom = texture(Bloom, uv);
	light += BloomStrength * bloom.rgb + SkyStrength * sky_light_with(ndc, bloom.a);
#else
	light += SkyStrength * sky_light(ndc);
#endif
	light *= Exposure;
	float peak = max(max(light.r, light.g), light.b);
	if (peak <= 0.0) {
		FragmentColor = vec4(0.0, 0.0, 0.0, 1.0);
		return;
	}
	// The hue as channel ratios, squared so that the display encoding's
	// square root gives the same ratios back: a red star stays red instead
	// of turning salmon. Far above the brightest channel's knee a core
	// whitens, as a film or an eye overwhelmed by it does. Below it the
	// square root of the squared ratios is the ratios themselves.
	vec3 ratio = light / peak;
	float whiten = clamp((peak - whiten_from) / (4.0 * whiten_from), 0.0, 0.25);
	if (whiten > 0.0) ratio = sqrt(mix(ratio * ratio, vec3(1.0), whiten));
	// Display encoding, gamma 2 with a linear toe: the square root's
	// infinite slope at black would turn the last faint light at a halo's
	// edge into a visible step; below toe the level grows in proportion,
	// and full light is still full.
	float e = 1.0 - exp(-peak);
	FragmentColor = vec4(sqrt(e * e * (1.0 + toe) / (e + toe)) * ratio, 1.0);
}
