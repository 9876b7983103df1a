#version 330
// The night sky behind the stars: black overhead, a faint glow along the
// horizon, and a dark ground below the launch height.
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

// Clip space back to show space (row vectors, like the model-view matrix).
uniform mat4 InverseViewProjection;
// The eye's height above the ground.
uniform float EyeHeight;

const vec3 glow = vec3(0.0045, 0.005, 0.009);
const vec3 ground = vec3(0.0008, 0.00085, 0.001);
const float glow_width = 0.012;

vec3 unproject(vec2 ndc, float z)
{
	vec4 p = vec4(ndc, z, 1.0) * InverseViewProjection;
	return p.xyz / p.w;
}

void main()
{
	vec2 ndc = uv * 2.0 - 1.0;
	vec3 ray = normalize(unproject(ndc, 1.0) - unproject(ndc, -1.0));
	// Seen from above the ground is everything below the horizon.
	bool on_ground = EyeHeight * ray.z < 0.0;
	float elevation = abs(ray.z);
	vec3 horizon = glow * exp(-elevation / glow_width);
	vec3 colour = on_ground ? ground + 0.5 * horizon : horizon;
	FragmentColor = vec4(colour, 0.0);
}
