#include "Runtime/UI/ScreenPointUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace
{
// The rectangle's corners in the world: (xMin, yMin), (xMin, yMax), (xMax, yMax), (xMax, yMin).
void WorldCorners(RectTransform& rect, Vector3f corners[4])
{
    const Rectf r = rect.GetRect();
    const Vector3f local[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0),
                               Vector3f(r.x + r.width, r.y + r.height, 0), Vector3f(r.x + r.width, r.y, 0)};
    for (int i = 0; i < 4; ++i)
        corners[i] = rect.TransformPoint(local[i]);
}

bool RayHitsQuad(const Ray& ray, const Vector3f corners[4])
{
    float t = 0;
    if (IntersectRayTriangle(ray, corners[0], corners[1], corners[2], t) && t >= 0)
        return true;
    return IntersectRayTriangle(ray, corners[0], corners[2], corners[3], t) && t >= 0;
}

// Even-odd crossing test over the closed polygon, in x and y only.
bool PolygonContains(const Vector3f corners[4], const Vector2f& p)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// Points on the border count as inside on every side.
bool OverlayQuadContains(const Vector3f worldCorners[4], const Vector2f& p)
{
    if (PolygonContains(worldCorners, p))
        return true;
    Vector2f corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = Vector2f(worldCorners[i].x, worldCorners[i].y);
    float nearest = DistanceToSegment(p, corners[0], corners[1]);
    for (int i = 1; i < 4; ++i)
        nearest = std::min(nearest, DistanceToSegment(p, corners[i], corners[(i + 1) % 4]));
    return nearest == 0;
}

// M * (p, 1) with the division by the fourth row; zero when the divisor is
// (nearly) zero, as for a singular chain.
Vector3f PerspectivePoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, 0);
    return m.MultiplyPoint3(p) / w;
}

// The sub-pixel part of the ancestors' positions between `element` and
// `stop` (not included), in canvas units. 0.4999, so that an exact half
// pixel rounds down here while the final snap rounds it up.
Vector3f AncestorSnapOffset(Transform& element, const Transform* stop, float scaleFactor)
{
    Vector3f offset(0, 0, 0);
    for (Transform* a = element.GetParent(); a != nullptr && a != stop; a = a->GetParent())
    {
        const float u = scaleFactor * a->GetLocalPosition().x;
        const float v = scaleFactor * a->GetLocalPosition().y;
        offset.x += std::floor(u + 0.4999f) - u;
        offset.y += std::floor(v + 0.4999f) - v;
    }
    return offset / scaleFactor;
}

RectTransform* CanvasRectTransform(const Canvas& canvas)
{
    Kyvex::GameObject* gameObject = canvas.GetGameObject();
    return gameObject ? static_cast<RectTransform*>(gameObject->QueryComponentExact(RectTransform::kClassID)) : nullptr;
}

// Element space to the canvas's pixel grid and back, for one element.
class PixelSnapper
{
public:
    // False when points stay as they are (see PixelAdjustPoint).
    bool Prepare(Transform* element, Canvas* canvas)
    {
        if (element == nullptr || canvas == nullptr || canvas->GetRenderMode() == kRenderModeWorld)
            return false;
        m_ScaleFactor = canvas->GetScaleFactor();
        RectTransform* canvasRect = CanvasRectTransform(*canvas);
        if (m_ScaleFactor == 0 || canvasRect == nullptr)
            return false;
        m_ToCanvas = canvasRect->GetWorldToLocalMatrix() * element->GetLocalToWorldMatrix();
        Matrix4x4f::InvertFull(m_ToCanvas, m_ToElement);
        const Rectf canvasRectangle = canvasRect->GetRect();
        m_Origin = Vector2f(canvasRectangle.x, canvasRectangle.y);
        m_Offset = AncestorSnapOffset(*element, canvasRect, m_ScaleFactor);
        return true;
    }

    Vector2f Snap(const Vector2f& point) const
    {
        const Vector3f q = PerspectivePoint(m_ToCanvas, Vector3f(point.x, point.y, 0) + m_Offset);
        const float k = m_ScaleFactor;
        const Vector3f snapped((m_Origin.x + std::floor(k * q.x - m_Origin.x + 0.5f)) / k,
                               (m_Origin.y + std::floor(k * q.y - m_Origin.y + 0.5f)) / k, q.z);
        const Vector3f back = PerspectivePoint(m_ToElement, snapped);
        return Vector2f(back.x, back.y);
    }

private:
    float m_ScaleFactor = 1;
    Matrix4x4f m_ToCanvas;
    Matrix4x4f m_ToElement;
    Vector2f m_Origin;
    Vector3f m_Offset;
};
}

bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera)
{
    if (rect == nullptr)
        return false;
    Vector3f corners[4];
    WorldCorners(*rect, corners);
    if (camera != nullptr)
        return RayHitsQuad(camera->ScreenPointToRay(screenPoint), corners);
    return OverlayQuadContains(corners, screenPoint);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    PixelSnapper snapper;
    return snapper.Prepare(element, canvas) ? snapper.Snap(point) : point;
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0, 0, 0, 0);
    const Rectf r = rect->GetRect();
    PixelSnapper snapper;
    if (!snapper.Prepare(rect, canvas))
        return r;
    const Vector2f left = snapper.Snap(Vector2f(r.x, r.y + r.height / 2));
    const Vector2f bottom = snapper.Snap(Vector2f(r.x + r.width / 2, r.y));
    const Vector2f right = snapper.Snap(Vector2f(r.x + r.width, r.y + r.height / 2));
    const Vector2f top = snapper.Snap(Vector2f(r.x + r.width / 2, r.y + r.height));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
}
