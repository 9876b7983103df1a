#version 330
// A star as a screen-space capsule: from where it was one trail earlier to
// where it is, as wide as its perspective size, with room for its halo.
layout (location = 0) in vec3 Position;
layout (location = 1) in float Size;
layout (location = 2) in vec4 Color;
// Velocity in show units per second, and 1 for a rising shell; below 0 a
// point on a star's trail, whose line reaches -w show seconds back along
// the velocity, to the next point of the same trail.
layout (location = 3) in vec4 Motion;

// Model-view times projection (row vectors, like the model-view matrix), and
// the projection's x scale.
uniform mat4 ViewProjection;
uniform float ProjectionScale;
uniform vec2 Viewport;
// Show seconds of a star's streak and of a rising shell's tail.
uniform float StreakTime;
uniform float TailTime;
// Show seconds of a star's fading trail, and a rising shell's light.
uniform float TrailTime;
uniform float ShellLight;
// Show seconds, which drive the flicker: how deep it goes (0 for none) and
// how often it comes, per second; each star has its own phase.
uniform float Time;
uniform float FlickerDepth;
uniform float FlickerRate;
// Core diameter in show units per unit of star size, and its pixel range.
uniform float CoreScale;
uniform vec2 CoreRange;
uniform float HaloScale;
uniform float HaloStrength;
// Cores narrower than this many pixels are drawn without their halo, whose
// light the glow already gathers: far fewer fragments for distant stars.
uniform float BareCore;
uniform float Brightness;
uniform float MaxStreak;
// The share of the streak held in a long exposure (sprite.frag.glsl); 0 else.
uniform float HeldShare;
// With the picture split (night_sprites_t::part_t), CORES draws the stars'
// cores and the rising shells whole at full resolution, HALOS the stars'
// halos (with HEADS, as points) or their trails and the trails' lines
// (with TRAILS, as quads of four corners) into a picture PixelScale times
// the size, sized as at full resolution.
#ifdef HALOS
uniform float PixelScale;
#endif

#ifdef POINTS
flat out vec2 tail_pixel;    // the tail end in window pixels
flat out vec2 along_pixel;   // the unit direction from tail to head
#else
out vec2 local;              // pixels from the tail end, along and across
#endif
flat out float streak;       // length of the streak in pixels
flat out float core;         // core radius in pixels
flat out float halo;         // halo radius in pixels
flat out float halo_light;   // the halo's light at the core, relative to it
flat out float trail_halo;   // the trail's reach from its line, in pixels
flat out float trail_light;  // the trail's halo light, relative to its core
flat out vec3 light;         // emitted light at the centre of the core
flat out float shell;
flat out float line;         // 1 for a piece of a star's trail, drawn without a head
#ifdef HALOS
flat out float trail_gain;   // the share of its light a widened trail keeps
#endif

vec2 to_pixels(vec4 clip) { return (clip.xy / clip.w * 0.5 + 0.5) * Viewport; }

void main()
{
	vec4 head_clip = vec4(Position, 1.0) * ViewProjection;
	line = Motion.w < 0.0 ? 1.0 : 0.0;
	shell = line > 0.5 ? 0.0 : Motion.w;
	// Behind the eye, or no light: nothing to draw. A long exposure
	// gathers a trail from its star's path, as film does.
	vec3 emitted = Color.rgb * Color.a;
#ifdef CORES
	bool skipped = line > 0.5;
#elif defined(HEADS)
	bool skipped = shell > 0.5 || line > 0.5;
#elif defined(HALOS)
	bool skipped = shell > 0.5;
#else
	bool skipped = false;
#endif
	if (head_clip.w <= 0.0 || all(equal(emitted, vec3(0.0))) || (line > 0.5 && HeldShare > 0.0) || skipped) {
		gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
		return;
	}
	vec2 head = to_pixels(head_clip);
	// A perspective projection scales view x by ProjectionScale over w.
#ifdef HALOS
	float diameter = abs(Size * CoreScale * ProjectionScale / head_clip.w) * 0.5 * (Viewport.x / PixelScale);
#else
	float diameter = abs(Size * CoreScale * ProjectionScale / head_clip.w) * 0.5 * Viewport.x;
#endif
	float clamped = clamp(diameter, CoreRange.x, CoreRange.y);
	core = 0.5 * clamped;
	bool bare = clamped < BareCore;
	halo = bare ? max(2.0 * core, 1.5) : max(HaloScale * core, 2.5);
	halo_light = bare ? 0.0 : HaloStrength;
	// A star's trail is drawn as a bare star's, its halo left to the glow:
	// far fewer fragments along a long streak. A shell's tail and a long
	// exposure's held line keep the halo along their length.
	bool thin = shell < 0.5 && HeldShare <= 0.0;
	trail_halo = thin ? max(2.0 * core, 1.5) : halo;
	trail_light = thin ? 0.0 : halo_light;
#ifdef HEADS
	// A star without a halo has nothing here.
	if (halo_light <= 0.0) {
		gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
		return;
	}
#endif
#ifdef HALOS
	// Full-resolution pixels to this picture's. A trail's line no narrower
	// than the narrowest core, a narrower one would flicker between this
	// picture's rows as the star moves; its light the less, as much in all
	// as the narrower line's (a capsule of length len and core c holds
	// light in proportion to c * (len + c * sqrt(pi / 2))).
	float narrowest = 0.5 * CoreRange.x;
	float thin_core = core * PixelScale;
	core = max(thin_core, narrowest);
	halo *= PixelScale;
	trail_halo = thin ? max(2.0 * core, 1.5) : trail_halo * PixelScale;
	float max_streak = MaxStreak * PixelScale;
#else
	float max_streak = MaxStreak;
#endif

	float span = line > 0.5 ? -Motion.w : shell > 0.5 ? TailTime : max(StreakTime, TrailTime);
	vec4 tail_clip = head_clip - vec4(Motion.xyz * span, 0.0) * ViewProjection;
	vec2 tail = tail_clip.w > 0.0 ? to_pixels(tail_clip) : head;
	vec2 axis = head - tail;
	float len = length(axis);
	if (len > max_streak) {
		tail = head - axis * (max_streak / len);
		len = max_streak;
	}
	vec2 along = len > 1e-3 ? (head - tail) / len : vec2(1.0, 0.0);
	vec2 across = vec2(-along.y, along.x);
	streak = len;
#ifdef HALOS
	trail_gain = thin_core * (len + 1.2533141 * thin_core) / (core * (len + 1.2533141 * core));
#endif

	// A star smaller than the range keeps its light on fewer pixels.
	float shrink = diameter < clamped ? (diameter * diameter) / (clamped * clamped) : 1.0;
	light = emitted * Brightness * shrink * (shell > 0.5 ? ShellLight : 1.0);
	if (FlickerDepth > 0.0 && shell < 0.5) {
#ifdef POINTS
		int star = gl_VertexID;
#else
		int star = gl_InstanceID;
#endif
		float phase = fract(sin(float(star % 4096) * 12.9898) * 43758.5453);
		float wave = 0.5 + 0.5 * sin(6.2831853 * (Time * FlickerRate + phase));
		light *= 1.0 - FlickerDepth * wave * wave * wave;
	}

#ifdef POINTS
	// One square over the part of the capsule's box on the screen, centred
	// on the screen since a point whose centre is off it is not drawn; the
	// fragments find their place on the capsule themselves.
	tail_pixel = tail;
	along_pixel = along;
#ifdef CORES
	// A star's core and its trail's end alone: their light beyond 3.5
	// core radii is below the smallest half float. A shell stays whole.
	vec2 box_low = shell > 0.5 ? min(head, tail) : head;
	vec2 box_high = shell > 0.5 ? max(head, tail) : head;
	float reach = shell > 0.5 ? halo : min(halo, 3.5 * core);
	vec2 low = max(box_low - reach, vec2(0.0));
	vec2 high = min(box_high + reach, Viewport);
#elif defined(HEADS)
	vec2 low = max(head - halo, vec2(0.0));
	vec2 high = min(head + halo, Viewport);
#else
	vec2 low = max(min(head, tail) - halo, vec2(0.0));
	vec2 high = min(max(head, tail) + halo, Viewport);
#endif
	if (any(lessThanEqual(high, low))) {
		gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
		return;
	}
	vec2 extent = high - low;
#if defined(CORES) || defined(HEADS)
	// The square holds every pixel centre within the core's or halo's reach.
	gl_PointSize = max(extent.x, extent.y);
#else
	gl_PointSize = max(extent.x, extent.y) + 2.0;
#endif
	gl_Position = vec4((low + high) / Viewport - 1.0, 0.0, 1.0);
#else
	// Eight corners: the trail as narrow as it reaches, then the head as
	// wide as its halo; the corners between meet on one line, so the two
	// triangles joining the boxes cover nothing.
	// As wide as the head, the trail needs no box of its own.
	float joint = trail_halo < halo ? len - halo : -halo;
#ifdef TRAILS
	// The trail alone, four corners: beyond the head it is its end, drawn
	// with the core.
	joint = len;
	halo = trail_halo;
	float head_end = len;
#else
	float head_end = len + halo;
#endif
	int pair = gl_VertexID >> 1;
	float along_at = pair == 0 ? min(-trail_halo, joint) : pair == 3 ? head_end : joint;
	float half_width = gl_VertexID < 4 ? trail_halo : halo;
	local = vec2(along_at, (gl_VertexID & 1) == 0 ? -half_width : half_width);
	vec2 pixel = tail + along * local.x + across * local.y;
	gl_Position = vec4(pixel / Viewport * 2.0 - 1.0, 0.0, 1.0);
#endif
}
