#version 330
// A bright core and a soft halo at the star, and a glowing trail along the
// path it has just flown that fades to nothing at its far end; a rising
// shell's tail fades to a tenth; a piece of a star's long trail is a line
// of its own light. The light adds up in a floating-point target.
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
flat in float trail_halo;
flat in float trail_light;
flat in vec3 light;
flat in float shell;
flat in float line;
#ifdef HALOS
flat in float trail_gain;
#endif

layout (location = 0) out vec4 FragmentColor;

uniform float TrailStrength;
// The share of the streak, from its head, that the star crossed during the
// frame: drawn as the head is in a long exposure, whose frames add up, so
// that the heads join into a line; 0 else.
uniform float HeldShare;

// The core's light at squared distance d2, and a halo of light strength
// out to radius reach; the square root only where there is a halo (the
// strength is the star's own, so a bare star's fragments all skip it).
float profile(float d2, float reach, float strength)
{
	float light = exp(-2.0 * d2 / (core * core));
	if (strength > 0.0) {
		float h = 1.0 - sqrt(d2) / reach;
		light += strength * h * h * h;
	}
	return light;
}

void main()
{
#ifdef POINTS
	vec2 from_tail = gl_FragCoord.xy - tail_pixel;
	vec2 local = vec2(dot(from_tail, along_pixel), dot(from_tail, vec2(-along_pixel.y, along_pixel.x)));
#endif
	float s = clamp(local.x, 0.0, streak);
	vec2 to_line = vec2(local.x - s, local.y);
	float d2 = dot(to_line, to_line);
	// The part of the streak held in a long exposure, else the head alone.
	vec2 to_head = vec2(local.x - clamp(local.x, streak * (1.0 - HeldShare), streak), local.y);
	float dh2 = dot(to_head, to_head);
	bool on_trail = d2 < trail_halo * trail_halo;
	bool on_head = shell < 0.5 && line < 0.5 && dh2 < halo * halo;
#ifdef CORES
	// A star's core with the end of its trail at it; a shell whole.
	bool trail_end = shell < 0.5 && dh2 < trail_halo * trail_halo;
	if (shell < 0.5) on_trail = trail_end;
#elif defined(HEADS)
	// A star's halo alone.
	on_trail = false;
	bool trail_end = false;
#elif defined(HALOS)
	// A trail but for its end at the core.
	on_head = false;
	bool trail_end = line < 0.5 && dh2 < trail_halo * trail_halo;
#endif
	if (!on_trail && !on_head) discard;
	// 0 at the tail end, 1 at the head.
	float a = streak > 0.0 ? s / streak : 1.0;
	// A piece of a star's trail keeps its point's light along its length:
	// the points fade with age, so the pieces fade along the trail.
	float along = line > 0.5 ? TrailStrength : shell > 0.5 ? 0.1 + 0.9 * a * a : TrailStrength * a * a;
#ifdef CORES
	// The trail's end as the whole star draws it there (a = 1 at the head).
	if (trail_end) {
		a = 1.0;
		along = TrailStrength * a * a;
	}
	float intensity = trail_end ? profile(dh2, trail_halo, trail_light) * along
	                : on_trail ? profile(d2, trail_halo, trail_light) * along : 0.0;
#else
	float intensity = on_trail ? profile(d2, trail_halo, trail_light) * along : 0.0;
#endif
#ifdef HALOS
	intensity *= trail_gain;
	if (trail_end) intensity = max(intensity - profile(dh2, trail_halo, 0.0) * TrailStrength * trail_gain, 0.0);
#endif
#ifdef CORES
	if (on_head) intensity += profile(dh2, halo, 0.0);
#elif defined(HALOS)
	if (on_head) {
		float h = 1.0 - sqrt(dh2) / halo;
		intensity += halo_light * h * h * h;
	}
#else
	if (on_head) intensity += profile(dh2, halo, halo_light);
#endif
	// A long exposure gathers light as film does: each frame adds the part
	// of the path crossed during it, each pixel of it lit for the share of
	// the frame the star's core spent on it, so that a fast star leaves a
	// faint line and the sky between lines stays dark.
	if (HeldShare > 0.0) intensity *= min(1.0, core / max(streak * HeldShare, 1e-3));
	FragmentColor = vec4(light * intensity, intensity);
}
