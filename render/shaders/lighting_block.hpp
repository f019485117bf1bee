#pragma once
// The lighting block every lit program shares (models, terrain): sun direction, fog colour and
// start, fog reciprocal range, strength, ambient and diffuse, and the camera position. Paste it
// into a fragment source after the #version line and call litAndFogged, or sunLit and withFog
// for a colour that changes between the two.
namespace ve::shaders {

inline constexpr const char* kLightingBlock = R"(
uniform vec4 u_lightDir;   // towards the sun
uniform vec4 u_fogColor;   // rgb, fog start in metres
uniform vec4 u_fogParams;  // 1 / (end - start), strength, ambient, diffuse
uniform vec4 u_camPos;
vec3 sunLit(vec3 color, vec3 normal) {
  float light = u_fogParams.w * max(0.0, dot(normalize(normal), u_lightDir.xyz)) + u_fogParams.z;
  return color * light;
}
vec3 withFog(vec3 color, vec3 worldPos) {
  float fog = clamp((length(worldPos - u_camPos.xyz) - u_fogColor.w) * u_fogParams.x, 0.0, 1.0) * u_fogParams.y;
  return color + fog * (u_fogColor.rgb - color);
}
vec3 litAndFogged(vec3 color, vec3 normal, vec3 worldPos) { return withFog(sunLit(color, normal), worldPos); }
)";

}  // namespace ve::shaders
