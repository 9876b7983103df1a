#version 330
// A bright core and a soft halo at the star, and a glowing trail along the
// path it has just flown that fades to nothing at its far end; a rising
// shell's tail fades to a tenth. The light adds up in a floating-point target.
#ifdef POINTS
flat in vec2 tail_pixel;
flat in vec2 along_pixel;
#else
in vec2 local;
#endif
flat in float streak;
flat in float core;
flat in float halo;
flat in float halo_light;
flat in vec3 light;
flat in float shell;

layout (location = 0) out vec4 FragmentColor;

uniform float TrailStrength;
// The share of the streak, from its head, that the star crossed during the
// frame: drawn as bright as the head in a long exposure, whose frames keep
// their brightest light, so that the held heads join into a line; 0 else.
uniform float HeldShare;

float profile(float d)
{
	float c = d / core;
	float h = 1.0 - d / halo;
	return exp(-2.0 * c * c) + halo_light * h * h * h;
}

void main()
{
#ifdef POINTS
	vec2 from_tail = gl_FragCoord.xy - tail_pixel;
	vec2 local = vec2(dot(from_tail, along_pixel), dot(from_tail, vec2(-along_pixel.y, along_pixel.x)));
#endif
	float s = clamp(local.x, 0.0, streak);
	float d = length(vec2(local.x - s, local.y));
	if (d >= halo) discard;
	// 0 at the tail end, 1 at the head.
	float a = streak > 0.0 ? s / streak : 1.0;
	float intensity = profile(d) * (shell > 0.5 ? 0.1 + 0.9 * a * a : TrailStrength * a * a);
	if (shell < 0.5) {
		float h = clamp(local.x, streak * (1.0 - HeldShare), streak);
		float dh = length(vec2(local.x - h, local.y));
		if (dh < halo) intensity += profile(dh);
	}
	FragmentColor = vec4(light * intensity, intensity);
}
