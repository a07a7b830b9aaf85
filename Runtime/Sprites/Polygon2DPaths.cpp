/*
 * Edits a polygon's path list, either one path at a time or by refilling it from a sprite's
 * outlines.
 */
#include "Runtime/Sprites/Polygon2DPaths.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Sprites/Sprite.h"

void Polygon2DPaths::Reset()
{
  m_Paths.assign(1, Path{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
}

void Polygon2DPaths::SetPath(int index, const Path& points)
{
  if (index == 0 && m_Paths.empty())
    m_Paths.resize(1);
  if (index < 0 || index >= GetPathCount())
  {
    ErrorString("Failed setting path. Index is out of bounds.");
    return;
  }
  // Skips the copy when the caller passes the stored path itself.
  if (&m_Paths[size_t(index)] != &points)
    m_Paths[size_t(index)] = points;
}

void Polygon2DPaths::GenerateFromSprite(Sprite& sprite, int alphaThreshold, int holeDetection, float detail,
                                        const Vector2f& offset)
{
  m_Paths.clear();
  // Extrude is 0 because a negative value would make GenerateOutline use the sprite's own setting.
  sprite.GenerateOutline(alphaThreshold, holeDetection, m_Paths, 0, detail);
  if (offset == Vector2f(0, 0))
    return;
  for (Path& path : m_Paths)
    for (Vector2f& point : path)
      point += offset;
}
