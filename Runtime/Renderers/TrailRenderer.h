#pragma once
// TrailRenderer (class 96): a fading ribbon behind a moving game object.
// While the object moves, each renderer update records its world position
// as a new point (at most one per frame, only beyond the minimum distance
// from the newest point); every point expires a fixed time after it was
// added. The ribbon is the camera-facing strip of LineBuilder.h from the
// object (start width, colour key 0) to the oldest point (end width, key 4).
// With autodestruct the game object destroys itself once a trail that had
// two points has died down to one.
//
// Point times are kept as double-precision game time, so expiry stays
// exact after long uptimes; the times are not stored.
//
// Threading: main thread. Ownership: the object model owns the component;
// it owns its points.
#include <deque>

#include "Runtime/Renderers/LineBuilder.h"
#include "Runtime/Renderers/Renderer.h"

class TrailRenderer : public Renderer
{
public:
    static constexpr int kClassID = 96;
    TrailRenderer(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    // Default keys, 5 s per point, 0.1 minimum distance; the points go.
    void ResetToDefaults() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    // The "OnTransformChanged" message.
    void TransformMoved();

    void SetTime(float seconds) { m_Time = seconds; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    void SetAutodestruct(bool destroy) { m_Autodestruct = destroy; }
    void SetWidth(float start, float end);
    void SetColorKey(int index, const ColorRGBA32& color) { m_Colors[index] = color; }
    const ColorRGBA32* GetColorKeys() const { return m_Colors; }
    // Newest first, with the game time each was added at.
    const std::deque<Vector3f>& GetPoints() const { return m_Points; }
    const std::deque<double>& GetPointTimes() const { return m_PointTimes; }
    const MinMaxAABB& GetTrailBounds() const { return m_TrailBounds; }

private:
    float HalfWidth() const;

    bool m_WasMoved = false;   // the transform changed since the last update
    bool m_HadPoints = false;  // more than one point existed: arms autodestruct
    std::deque<Vector3f> m_Points;
    std::deque<double> m_PointTimes; // seconds of game time
    MinMaxAABB m_TrailBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    ColorRGBA32 m_Colors[kLineColorKeyCount];
    LineParameters m_LineParameters;
    float m_Time = 0.0f;              // lifetime of a point, seconds
    float m_MinVertexDistance = 0.0f; // world units
    bool m_Autodestruct = false;
};
