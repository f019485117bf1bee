/*
 * GLSL 3.30 sources for the debug programs. The mesh pair places positions and normals by one
 * model matrix and shades a tinted texture sample with ambient plus diffuse light, falling back to
 * +Z when the light direction or the normal has zero length. The line pair writes one uniform
 * colour after a single model-view-projection transform.
 */
#pragma once
// The renderer's two debug programs: a lit, textured, tinted mesh and a flat-coloured line.
namespace ve::shaders {

// Only u_model[0] is read, so each draw takes one transform; normals go through its upper 3x3
// unnormalized, and the fragment stage normalizes them.
inline constexpr const char* kMeshVertex = R"(#version 330 core
in vec3 a_position;
in vec3 a_normal;
in vec2 a_texcoord0;
uniform mat4 u_viewProj;
uniform mat4 u_model[32];
out vec3 v_normal;
out vec2 v_texcoord0;
void main() {
  vec4 world = u_model[0] * vec4(a_position, 1.0);
  gl_Position = u_viewProj * world;
  v_normal = mat3(u_model[0]) * a_normal;
  v_texcoord0 = a_texcoord0;
}
)";

// u_params.x is the ambient share of the light.
inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 v_normal;
in vec2 v_texcoord0;
uniform vec4 u_tint;
uniform vec4 u_params;
uniform vec4 u_lightDir;
uniform sampler2D s_tex;
layout(location = 0) out vec4 o_color;
void main() {
  vec3 towardsLight = length(u_lightDir.xyz) > 0.0 ? -normalize(u_lightDir.xyz) : vec3(0.0, 0.0, 1.0);
  vec3 normal = length(v_normal) > 0.0 ? normalize(v_normal) : vec3(0.0, 0.0, 1.0);
  float diffuse = max(dot(normal, towardsLight), 0.0);
  float ambient = clamp(u_params.x, 0.0, 1.0);
  vec4 color = texture(s_tex, v_texcoord0) * u_tint;
  o_color = vec4(color.rgb * (ambient + (1.0 - ambient) * diffuse), color.a);
}
)";

inline constexpr const char* kLineVertex = R"(#version 330 core
in vec3 a_position;
uniform mat4 u_modelViewProj;
void main() {
  gl_Position = u_modelViewProj * vec4(a_position, 1.0);
}
)";

inline constexpr const char* kLineFragment = R"(#version 330 core
uniform vec4 u_lineColor;
layout(location = 0) out vec4 o_color;
void main() {
  o_color = u_lineColor;
}
)";

}  // namespace ve::shaders
