'use strict';
// The night look's shaders in GLSL ES 3.00: each star a bright core and a
// soft halo with a trail along its last motion (one point sprite a star),
// their light added in a floating-point target, then the sky and the tone
// map of the desktop's night look. The numbers are the night look's.
const HOKUVA_SHADERS = {
  settings: {
    core_scale: 0.011, min_core: 1.5, max_core: 10.0, halo_scale: 4.0, halo_strength: 0.08, bare_core: 2.0,
    brightness: 1.6, tail_time: 0.25, shell_light: 0.35, trail_time: 0.18, trail_strength: 0.45,
    max_streak: 160.0, max_streak_time: 1.0 / 30.0, exposure: 1.0, bloom_strength: 0.6, glow_threshold: 0.25,
    far_weight: 2.5, flash_time: 0.08, flash_light: 6.0, flash_size: 9.0, calibre_speed: 25.0, least_calibre: 0.5,
    greatest_calibre: 2.5, smoke_time: 30.0, smoke_size: 16.0, smoke_growth: 60.0, smoke_light: 0.004,
    smoke_flash: 0.015, launch_smoke: 0.5, smoke_stars: 0.012, smoke_star_time: 1.5, cool_grey: [0.82, 0.95, 1.23],
    ground_light: 4.0e-7, flash_ground: 12000.0, ground_colour: 0.35, ground_steps: 512.0,
  },
  // The near glow level: each texel the mean light of its 4 x 4 pixels.
  nearFragment: `#version 300 es
precision highp float;
uniform sampler2D Scene;
layout (location = 0) out vec4 FragmentColor;
void main()
{
  ivec2 size = textureSize(Scene, 0);
  ivec2 base = ivec2(gl_FragCoord.xy) * 4;
  vec3 sum = vec3(0.0);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      sum += texelFetch(Scene, min(base + ivec2(i, j), size - 1), 0).rgb;
  FragmentColor = vec4(sum / 16.0, 1.0);
}`,
  // One axis of a Gaussian spread of a glow level; with a threshold only
  // the light of texels brighter than it spreads, as a lens's glare does.
  blurFragment: `#version 300 es
precision highp float;
uniform sampler2D Source;
uniform ivec2 Step;
uniform float Sigma;
uniform int Radius;
uniform float Threshold;
layout (location = 0) out vec4 FragmentColor;
vec3 bright(vec3 c)
{
  if (Threshold <= 0.0) return c;
  float peak = max(max(c.r, c.g), c.b);
  return peak > Threshold ? (1.0 - Threshold / peak) * c : vec3(0.0);
}
void main()
{
  ivec2 size = textureSize(Source, 0);
  ivec2 at = ivec2(gl_FragCoord.xy);
  vec3 sum = vec3(0.0);
  float weights = 0.0;
  for (int k = -Radius; k <= Radius; ++k) {
    float w = exp(-float(k * k) / (2.0 * Sigma * Sigma));
    weights += w;
    ivec2 p = at + k * Step;
    if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) continue;
    sum += w * bright(texelFetch(Source, p, 0).rgb);
  }
  FragmentColor = vec4(sum / weights, 1.0);
}`,
  starVertex: `#version 300 es
precision highp float;
layout (location = 0) in vec3 Position;
layout (location = 1) in float Size;
layout (location = 2) in vec4 Color;
layout (location = 3) in vec4 Motion;
uniform mat4 ViewProjection;
uniform float ProjectionScale;
uniform vec2 Viewport;
uniform float StreakTime;
uniform float TailTime;
uniform float TrailTime;
uniform float ShellLight;
uniform float CoreScale;
uniform vec2 CoreRange;
uniform float HaloScale;
uniform float HaloStrength;
uniform float BareCore;
uniform float Brightness;
uniform float MaxStreak;
flat out vec2 tail_pixel;
flat out vec2 along_pixel;
flat out float streak;
flat out float core;
flat out float halo;
flat out float halo_light;
flat out float trail_halo;
flat out float trail_light;
flat out vec3 light;
flat out float shell;
vec2 to_pixels(vec4 clip) { return (clip.xy / clip.w * 0.5 + 0.5) * Viewport; }
void main()
{
  vec4 head_clip = vec4(Position, 1.0) * ViewProjection;
  shell = Motion.w;
  vec3 emitted = Color.rgb * Color.a;
  if (head_clip.w <= 0.0 || all(equal(emitted, vec3(0.0)))) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gl_PointSize = 1.0;
    return;
  }
  vec2 head = to_pixels(head_clip);
  float diameter = abs(Size * CoreScale * ProjectionScale / head_clip.w) * 0.5 * Viewport.x;
  float clamped = clamp(diameter, CoreRange.x, CoreRange.y);
  core = 0.5 * clamped;
  bool bare = clamped < BareCore;
  halo = bare ? max(2.0 * core, 1.5) : max(HaloScale * core, 2.5);
  halo_light = bare ? 0.0 : HaloStrength;
  bool thin = shell < 0.5;
  trail_halo = thin ? max(2.0 * core, 1.5) : halo;
  trail_light = thin ? 0.0 : halo_light;
  float span = shell > 0.5 ? TailTime : max(StreakTime, TrailTime);
  vec4 tail_clip = head_clip - vec4(Motion.xyz * span, 0.0) * ViewProjection;
  vec2 tail = tail_clip.w > 0.0 ? to_pixels(tail_clip) : head;
  vec2 axis = head - tail;
  float len = length(axis);
  if (len > MaxStreak) {
    tail = head - axis * (MaxStreak / len);
    len = MaxStreak;
  }
  along_pixel = len > 1e-3 ? (head - tail) / len : vec2(1.0, 0.0);
  streak = len;
  float shrink = diameter < clamped ? (diameter * diameter) / (clamped * clamped) : 1.0;
  light = emitted * Brightness * shrink * (shell > 0.5 ? ShellLight : 1.0);
  tail_pixel = tail;
  vec2 low = max(min(head, tail) - halo, vec2(0.0));
  vec2 high = min(max(head, tail) + halo, Viewport);
  if (any(lessThanEqual(high, low))) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gl_PointSize = 1.0;
    return;
  }
  vec2 extent = high - low;
  gl_PointSize = max(extent.x, extent.y) + 2.0;
  gl_Position = vec4((low + high) / Viewport - 1.0, 0.0, 1.0);
}`,
  starFragment: `#version 300 es
precision highp float;
flat in vec2 tail_pixel;
flat in vec2 along_pixel;
flat in float streak;
flat in float core;
flat in float halo;
flat in float halo_light;
flat in float trail_halo;
flat in float trail_light;
flat in vec3 light;
flat in float shell;
uniform float TrailStrength;
layout (location = 0) out vec4 FragmentColor;
float profile(float d2, float reach, float strength)
{
  float l = exp(-2.0 * d2 / (core * core));
  if (strength > 0.0) {
    float h = 1.0 - sqrt(d2) / reach;
    l += strength * h * h * h;
  }
  return l;
}
void main()
{
  vec2 from_tail = gl_FragCoord.xy - tail_pixel;
  vec2 local = vec2(dot(from_tail, along_pixel), dot(from_tail, vec2(-along_pixel.y, along_pixel.x)));
  float s = clamp(local.x, 0.0, streak);
  vec2 to_line = vec2(local.x - s, local.y);
  float d2 = dot(to_line, to_line);
  vec2 to_head = vec2(local.x - streak, local.y);
  float dh2 = dot(to_head, to_head);
  bool on_trail = d2 < trail_halo * trail_halo;
  bool on_head = shell < 0.5 && dh2 < halo * halo;
  if (!on_trail && !on_head) discard;
  float a = streak > 0.0 ? s / streak : 1.0;
  float intensity = on_trail ? profile(d2, trail_halo, trail_light) * (shell > 0.5 ? 0.1 + 0.9 * a * a : TrailStrength * a * a) : 0.0;
  if (on_head) intensity += profile(dh2, halo, halo_light);
  FragmentColor = vec4(light * intensity, intensity);
}`,
  // A smoke cloud: a disc of light (the mean per pixel) added to the far
  // glow level, its edge soft over the far level's spread.
  cloudVertex: `#version 300 es
precision highp float;
layout (location = 0) in vec2 Centre;   // full-size pixels
layout (location = 1) in float Radius;  // full-size pixels
layout (location = 2) in vec3 Light;
uniform vec2 Viewport;                  // the glow level's size
uniform float Scale;                    // glow texels per pixel
uniform float Soft;                     // pixels of the soft edge
flat out vec2 centre;
flat out float radius;
flat out vec3 light;
void main()
{
  centre = Centre * Scale;
  radius = Radius * Scale;
  light = Light;
  gl_PointSize = 2.0 * (radius + Soft * Scale) + 2.0;
  gl_Position = vec4(centre / Viewport * 2.0 - 1.0, 0.0, 1.0);
}`,
  cloudFragment: `#version 300 es
precision highp float;
flat in vec2 centre;
flat in float radius;
flat in vec3 light;
uniform float Soft;
uniform float Scale;
layout (location = 0) out vec4 FragmentColor;
void main()
{
  float d = distance(gl_FragCoord.xy, centre);
  float edge = Soft * Scale;
  float cover = 1.0 - smoothstep(radius - edge, radius + edge, d);
  if (cover <= 0.0) discard;
  FragmentColor = vec4(light * cover, 1.0);
}`,
  fullscreenVertex: `#version 300 es
out vec2 uv;
void main()
{
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}`,
  composeFragment: `#version 300 es
precision highp float;
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;
uniform sampler2D Scene;
uniform sampler2D Near;
uniform sampler2D Far;
uniform float BloomStrength;
uniform float FarWeight;
uniform float SkyStrength;
uniform float Exposure;
uniform vec3 SkyRayCentre;
uniform vec3 SkyRayRight;
uniform vec3 SkyRayUp;
uniform float EyeHeight;
uniform vec3 GroundLight;
const vec3 sky_glow = vec3(0.0045, 0.005, 0.009);
const vec3 sky_ground = vec3(0.0008, 0.00085, 0.001);
const float sky_glow_width = 0.012;
const float whiten_from = 4.0;
const float toe = 0.005;
vec3 sky_ray(vec2 ndc) { return SkyRayCentre + ndc.x * SkyRayRight + ndc.y * SkyRayUp; }
vec3 sky_light(vec2 ndc)
{
  vec3 ray = sky_ray(ndc);
  float rise = ray.z * inversesqrt(dot(ray, ray));
  vec3 horizon = sky_glow * exp(-abs(rise) / sky_glow_width);
  return EyeHeight * ray.z < 0.0 ? sky_ground + GroundLight + 0.5 * horizon : horizon;
}
void main()
{
  vec3 light = texelFetch(Scene, ivec2(gl_FragCoord.xy), 0).rgb;
  vec2 ndc = uv * 2.0 - 1.0;
  vec3 bloom = texture(Near, uv).rgb + FarWeight * texture(Far, uv).rgb;
  light += BloomStrength * bloom + SkyStrength * sky_light(ndc);
  light *= Exposure;
  float peak = max(max(light.r, light.g), light.b);
  if (peak <= 0.0) {
    FragmentColor = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  vec3 ratio = light / peak;
  float whiten = clamp((peak - whiten_from) / (4.0 * whiten_from), 0.0, 0.25);
  if (whiten > 0.0) ratio = sqrt(mix(ratio * ratio, vec3(1.0), whiten));
  float e = 1.0 - exp(-peak);
  FragmentColor = vec4(sqrt(e * e * (1.0 + toe) / (e + toe)) * ratio, 1.0);
}`,
};
