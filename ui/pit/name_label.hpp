#pragma once
// Where a point of the world shows on screen, for the name labels over other players.

namespace ve {

struct ScreenArea {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// The point (renderer axes, z up) through the view-projection matrix (row vectors, as the
// graphics layer's helpers build it). False behind the camera (clip w <= 0.1) or off the area
// (up to 100 px beyond its sides is still kept); otherwise the screen position.
bool nameLabelPosition(const float viewProj[16], float x, float y, float z, const ScreenArea& area, float& screenX,
                       float& screenY);

}  // namespace ve
