#version 330
// A smaller picture enlarged over the viewport, its light premultiplied by
// alpha, the share of each pixel it covers: blended over what is there, it
// leaves the pixels it does not cover alone.
in vec2 uv;
layout (location = 0) out vec4 FragmentColor;

uniform sampler2D Picture;

void main()
{
	FragmentColor = texture(Picture, uv);
}
