/*
 * Projects a world point through a row-vector view-projection matrix and maps it to pixels inside
 * a screen area.
 */
#include "ui/pit/name_label.hpp"

namespace ve {

bool nameLabelPosition(const float viewProj[16], float x, float y, float z, const ScreenArea& area, float& screenX,
                       float& screenY) {
  const float p[4] = {x, y, z, 1.0f};
  float clip[4] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) clip[i] += p[j] * viewProj[j * 4 + i];
  if (!(clip[3] > 0.1f)) return false;
  const float sx = area.x + (0.5f + 0.5f * clip[0] / clip[3]) * area.width;
  // The y axis is flipped because clip-space y points up while screen y points down.
  const float sy = area.y + (0.5f - 0.5f * clip[1] / clip[3]) * area.height;
  if (sx < area.x - 100.0f || sx > area.x + area.width + 100.0f || sy < area.y || sy > area.y + area.height)
    return false;
  screenX = sx;
  screenY = sy;
  return true;
}

}  // namespace ve
