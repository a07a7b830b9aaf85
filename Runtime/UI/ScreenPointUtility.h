#pragma once
// The UI geometry that scripts ask the engine for (RectTransformUtility):
// whether a screen point falls on a rect transform's rectangle, and the
// snapping of points and rectangles to the pixel grid of a screen canvas.
//
// Threading: main thread only (reads transforms and cameras).
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

// With a camera the camera's ray through the point must hit the rectangle's
// quad in the world; without one (an overlay canvas) the point is tested
// against the quad's x and y, the border counting as inside. A null rect
// transform contains nothing.
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera);

// `point` in the element's local space, moved so that it lands on a whole
// pixel of the canvas. Unchanged without an element or canvas, on a world
// canvas, at scale factor 0, or when the canvas has no rect transform.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);

// The rectangle of `rect` with its four side midpoints snapped like
// PixelAdjustPoint; all zero without a rect transform, the plain rectangle
// where PixelAdjustPoint leaves points unchanged.
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
}
