#version 330
// The water in front of the site: the picture above it mirrored in a
// surface at ground height, darker and rippled. A pixel's ray from the eye
// meets the water; the ray reflected there is followed to the depth of the
// show, and the picture is read where that point is seen. Exact for light
// at that depth, near enough for the rest.
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

// The picture above the water, its rows from FirstRow up.
uniform sampler2D Picture;
uniform int FirstRow;
uniform mat4 ViewProjection;
// The ray from the eye through normalised device coordinates (x, y) is
// RayCentre + x RayRight + y RayUp.
uniform vec3 RayCentre;
uniform vec3 RayRight;
uniform vec3 RayUp;
uniform vec3 Eye;
uniform float Ground;
// The shore line's point and the unit direction across it to the water;
// the water ends Width beyond it.
uniform vec2 Shore;
uniform vec2 Facing;
uniform float Width;
// A point at the show's depth.
uniform vec3 Depth;
uniform float Time;
uniform float Reflectance;
uniform vec3 Tint;

// The surface's slope at ground point p: three long waves across each
// other, moving with the show's time, so a frame is the same at every render.
vec2 ripple(vec2 p)
{
	const float slope = 0.0015;
	vec2 a = vec2(0.8, 0.6), b = vec2(-0.5, 0.866), c = vec2(0.2, -0.98);
	vec2 s = a * cos(dot(p, a) * 0.9 + Time * 1.7)
	       + b * cos(dot(p, b) * 1.6 + Time * 2.3)
	       + c * cos(dot(p, c) * 2.9 + Time * 3.1);
	return slope * s;
}

void main()
{
	vec2 ndc = uv * 2.0 - 1.0;
	vec3 ray = RayCentre + ndc.x * RayRight + ndc.y * RayUp;
	float height = Eye.z - Ground;
	if (!(ray.z < 0.0) || !(height > 0.0))
		discard;
	vec3 p = Eye + ray * (height / -ray.z);
	float across = dot(p.xy - Shore, Facing);
	if (!(across > 0.0 && across < Width))
		discard;
	vec3 normal = normalize(vec3(-ripple(p.xy), 1.0));
	vec3 r = reflect(normalize(ray), normal);
	r.z = max(r.z, 1e-4);
	// Followed to the upright plane through Depth that faces the eye.
	vec2 toward = Depth.xy - Eye.xy;
	float toward_length = length(toward);
	vec2 h = toward_length > 1e-3 ? toward / toward_length : normalize(ray.xy + vec2(1e-6));
	float along = dot(r.xy, h);
	float ahead = dot(Depth.xy - p.xy, h);
	vec3 q = along > 1e-4 && ahead > 0.0 ? p + r * (ahead / along) : p + r * 1e5;
	vec4 clip = ViewProjection * vec4(q, 1.0);
	vec3 mirrored = vec3(0.0);
	if (clip.w > 0.0) {
		ivec2 size = textureSize(Picture, 0);
		vec2 at = clamp(clip.xy / clip.w * 0.5 + 0.5, 0.0, 1.0) * vec2(size);
		mirrored = texelFetch(Picture, clamp(ivec2(at), ivec2(0, FirstRow), size - 1), 0).rgb;
	}
	FragmentColor = vec4(Tint + Reflectance * mirrored, 1.0);
}
