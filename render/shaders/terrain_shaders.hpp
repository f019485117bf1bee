#pragma once
// The terrain program: four ground layers of one texture array blended by the vertex splat
// weights, lit and fogged with the lighting block the models share.
namespace ve::shaders {

inline constexpr const char* kTerrainVertex = R"(#version 330 core
in vec3 a_position;
in vec3 a_normal;
in vec4 a_color0;
uniform mat4 u_viewProj;
out vec4 v_splat;
out vec3 v_normal;
out vec3 v_world;
void main() {
  gl_Position = u_viewProj * vec4(a_position, 1.0);
  v_splat = a_color0;
  v_normal = a_normal;
  v_world = a_position;
}
)";

inline constexpr const char* kTerrainFragmentHead = R"(#version 330 core
)";

// u_terrain: x = 1 / tile size in metres, y > 0.5 shows too-steep slopes, z = their normal's z limit.
inline constexpr const char* kTerrainFragmentMain = R"(
in vec4 v_splat;
in vec3 v_normal;
in vec3 v_world;
uniform sampler2DArray s_terrain;
uniform vec4 u_terrain;
layout(location = 0) out vec4 o_color;
vec3 layer(vec2 uv, float index) { return texture(s_terrain, vec3(uv, index)).rgb; }
void main() {
  vec2 uv = v_world.xy * u_terrain.x;
  // A second sample at another scale breaks up the tiling of the two broad layers.
  vec3 l0 = mix(layer(uv, 0.0), layer(uv * 0.23 + vec2(0.37, 0.71), 0.0), 0.35);
  vec3 l1 = mix(layer(uv, 1.0), layer(uv * 0.23 + vec2(0.37, 0.71), 1.0), 0.35);
  vec3 l2 = layer(uv, 2.0);
  vec3 l3 = layer(uv * 0.5, 3.0);
  vec3 albedo = l0 * v_splat.r + l1 * v_splat.g + l2 * v_splat.b + l3 * v_splat.a;
  vec3 lit = sunLit(albedo, v_normal);
  // Slopes steeper than walkable, in red; a debugging aid the game leaves off.
  if (u_terrain.y > 0.5 && normalize(v_normal).z < u_terrain.z) lit += 0.55 * (vec3(0.9, 0.1, 0.1) - lit);
  o_color = vec4(withFog(lit, v_world), 1.0);
}
)";

}  // namespace ve::shaders
