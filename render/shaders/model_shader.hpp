#pragma once
// The model program: skinning from the animation table (texel (3p + r, row) is row r of part p's
// transform), two rows blended per instance, turned by the instance yaw about +Z, scaled and
// placed; the fragment stage samples the layer array, cuts alpha below 0.5, tints and lights.
namespace ve::shaders {

inline constexpr const char* kModelVertex = R"(#version 330 core
in vec3 a_position;
in vec3 a_normal;
in vec2 a_texcoord0;
in vec2 a_texcoord1;  // part, layer
in vec4 i_data0;      // position, yaw
in vec4 i_data1;      // row A, row B, blend, scale
in vec4 i_data2;      // tint
uniform mat4 u_viewProj;
uniform sampler2D s_anim;
out vec4 v_color0;
out vec3 v_normal;
out vec3 v_texcoord0;
out vec3 v_worldPos;
vec4 blendedRow(int x, int rowA, int rowB, float blend) {
  return mix(texelFetch(s_anim, ivec2(x, rowA), 0), texelFetch(s_anim, ivec2(x, rowB), 0), blend);
}
void main() {
  int part = int(floor(a_texcoord1.x + 0.5));
  int rowA = int(floor(i_data1.x + 0.5));
  int rowB = int(floor(i_data1.y + 0.5));
  vec4 r0 = blendedRow(3 * part, rowA, rowB, i_data1.z);
  vec4 r1 = blendedRow(3 * part + 1, rowA, rowB, i_data1.z);
  vec4 r2 = blendedRow(3 * part + 2, rowA, rowB, i_data1.z);
  vec4 p = vec4(a_position, 1.0);
  vec3 posed = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
  vec3 normal = vec3(dot(r0.xyz, a_normal), dot(r1.xyz, a_normal), dot(r2.xyz, a_normal));
  float c = cos(i_data0.w);
  float s = sin(i_data0.w);
  vec3 world = vec3(posed.x * c - posed.y * s, posed.x * s + posed.y * c, posed.z) * i_data1.w + i_data0.xyz;
  gl_Position = u_viewProj * vec4(world, 1.0);
  v_color0 = i_data2;
  v_normal = vec3(normal.x * c - normal.y * s, normal.x * s + normal.y * c, normal.z);
  v_texcoord0 = vec3(a_texcoord0, a_texcoord1.y);
  v_worldPos = world;
}
)";

// Followed by the lighting block and kModelFragmentMain.
inline constexpr const char* kModelFragmentHead = "#version 330 core\n";

inline constexpr const char* kModelFragmentMain = R"(
in vec4 v_color0;
in vec3 v_normal;
in vec3 v_texcoord0;
in vec3 v_worldPos;
uniform sampler2DArray s_tex;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 texel = texture(s_tex, v_texcoord0);
  if (texel.a < 0.5) discard;
  o_color = vec4(litAndFogged(texel.rgb * v_color0.rgb, v_normal, v_worldPos), 1.0);
}
)";

}  // namespace ve::shaders
