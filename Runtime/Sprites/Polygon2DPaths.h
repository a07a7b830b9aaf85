#pragma once
// The path list of a 2D polygon shape: an ordered list of closed paths of
// 2D points, filled by hand or from a sprite's traced outlines. Used by 2D
// polygon colliders. Main thread.
#include <utility>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"

class Sprite;

class Polygon2DPaths
{
public:
  using Path = std::vector<Vector2f>;

  Polygon2DPaths() { Reset(); }
  // Stored as a "Polygon2D" holding "m_Paths": the path count, then each
  // path's point count and points.
  static const char* GetTypeString() { return "Polygon2D"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(m_Paths, "m_Paths");
  }
  void SetPaths(std::vector<Path> paths) { m_Paths = std::move(paths); }
  const std::vector<Path>& GetPaths() const { return m_Paths; }
  // One path: the square (-1, -1), (-1, 1), (1, 1), (1, -1).
  void Reset();
  void SetPathCount(int count) { m_Paths.resize(size_t(count)); }
  int GetPathCount() const { return int(m_Paths.size()); }
  const Path& GetPath(int index) const { return m_Paths[size_t(index)]; }
  // Index 0 on an empty list creates the path; an index outside the list
  // logs "Failed setting path. Index is out of bounds." and changes nothing.
  void SetPath(int index, const Path& points);
  // The sprite's outlines (extrude 0), each point moved by `offset`.
  void GenerateFromSprite(Sprite& sprite, int alphaThreshold, int holeDetection, float detail,
                          const Vector2f& offset);

private:
  std::vector<Path> m_Paths;
};
