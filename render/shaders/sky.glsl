// The night sky as light, for the pass that composes the picture: black
// overhead, a faint glow along the horizon, a dark ground below the ground
// height. Rays are linear over the screen, so three vectors give them all.
uniform vec3 SkyRayCentre;
uniform vec3 SkyRayRight;
uniform vec3 SkyRayUp;
// The eye's height above the ground.
uniform float EyeHeight;
// The light the ground catches from the bursts and stars above it.
uniform vec3 GroundLight;

const vec3 sky_glow = vec3(0.0045, 0.005, 0.009);
const vec3 sky_ground = vec3(0.0008, 0.00085, 0.001);
// night_sky.cpp has the same width for the glow computed off the GPU.
const float sky_glow_width = 0.012;

vec3 sky_ray(vec2 ndc) { return SkyRayCentre + ndc.x * SkyRayRight + ndc.y * SkyRayUp; }

// How much of the horizon's glow a ray sees. It changes smoothly over the
// screen, so a pass at a fraction of the screen's size may compute it.
float sky_glow_share(vec2 ndc)
{
	vec3 ray = sky_ray(ndc);
	float rise = ray.z * inversesqrt(dot(ray, ray));
	return exp(-abs(rise) / sky_glow_width);
}

// The sky's light given the glow share; the ground's edge stays sharp,
// since the ray's height is linear over the screen.
vec3 sky_light_with(vec2 ndc, float glow_share)
{
	vec3 horizon = sky_glow * glow_share;
	// Seen from above the ground is everything below the horizon.
	return EyeHeight * sky_ray(ndc).z < 0.0 ? sky_ground + GroundLight + 0.5 * horizon : horizon;
}

vec3 sky_light(vec2 ndc) { return sky_light_with(ndc, sky_glow_share(ndc)); }
