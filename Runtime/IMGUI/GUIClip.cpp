/*
 * Converts nested GUI rectangles into absolute clip entries and applies the top one to the current
 * event and the device. Begin has to run first, because Push and Pop refuse an empty stack. Begin,
 * Push, Pop and an accepted SetMatrix on a non-empty stack finish in ApplyTop, which derives the
 * local mouse from the saved absolute position and, during repaint, goes on to ApplyToDevice. End
 * removes one entry and writes the absolute mouse values back into the event.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
const int64_t kScrollWheel = 6;
const float kOrthoNear = -1.0f;
const float kOrthoFar = 100.0f;

// The root is wide enough for any screen; its children's origin is the screen origin.
const GUIClipEntry kRootEntry = {Rectf(-10000, -10000, 40000, 40000), Rectf(-10000, -10000, 40000, 40000),
                                 Vector2f(10000, 10000), Vector2f(0, 0)};

// The pixel size of the render target: the active render texture, else the screen.
Vector2f GetRenderTargetSize()
{
    if (const RenderTexture* active = RenderTexture::GetActive())
        return Vector2f(float(active->GetWidth()), float(active->GetHeight()));
    if (const ScreenManager* screen = GetScreenManagerPtr())
        return Vector2f(float(screen->GetWidth()), float(screen->GetHeight()));
    return Vector2f(0, 0);
}

// A projection that sends every point to one spot: nothing is drawn.
Matrix4x4f CollapsedProjection()
{
    Matrix4x4f m;
    m.SetZero();
    // Keeping w at 1 makes each point come out as (0, 0, 0, 1), so the perspective divide stays
    // finite.
    m.Get(3, 3) = 1.0f;
    return m;
}
}

Vector2f ProjectGUIPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    // A w this close to zero would give huge or infinite coordinates, which would then spread into
    // the mouse position.
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0, 0);
    return Vector2f((m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3)) / w,
                    (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3)) / w);
}

void GUIClipState::Begin(InputEvent& event)
{
    m_AbsoluteMousePosition = Vector2f(event.mousePosition[0], event.mousePosition[1]);
    // This has to be read before ApplyTop overwrites the delta. Keeping the previous position in
    // absolute form lets every later clip change compute its own local delta.
    m_PreviousAbsoluteMousePosition = m_AbsoluteMousePosition - Vector2f(event.delta[0], event.delta[1]);
    m_Matrix = Matrix4x4f();
    m_InverseMatrix = Matrix4x4f();
    // Entries left by an unbalanced earlier call are dropped here, so they cannot shift the new
    // root.
    m_Stack.clear();
    m_Stack.push_back(kRootEntry);
    ApplyTop(event);
}

void GUIClipState::End(InputEvent& event)
{
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_Stack.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        // Surplus entries are reported, but only one is popped below; the next Begin clears the
        // rest.
        if (m_Stack.size() > 1)
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_Stack.empty())
        m_Stack.pop_back();
    // The event's delta was rewritten in local coordinates, so it is rebuilt from the two absolute
    // positions.
    const Vector2f delta = m_AbsoluteMousePosition - m_PreviousAbsoluteMousePosition;
    event.delta[0] = delta.x;
    event.delta[1] = delta.y;
    event.mousePosition[0] = m_AbsoluteMousePosition.x;
    event.mousePosition[1] = m_AbsoluteMousePosition.y;
}

void GUIClipState::Push(const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
                        bool resetOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry parent = m_Stack.back();
    const Rectf& pv = parent.visibleRect;
    // `a` is the new rectangle's corner in absolute coordinates before any cutting. Under the
    // root, -10000 + 10000 + 10 = 10, so a top-level group pushed at x = 10 starts at screen x 10.
    const Vector2f a = pv.GetPosition() + parent.childOffset + rect.GetPosition();
    const Vector2f b = a + rect.GetSize();

    GUIClipEntry entry;
    const float x = std::max(a.x, pv.x);
    const float y = std::max(a.y, pv.y);
    const float right = std::min(b.x, pv.GetXMax());
    const float bottom = std::min(b.y, pv.GetYMax());
    // The inner max keeps the size at zero when nothing overlaps: with a parent spanning 0 to 100
    // and a rectangle from 150 to 200, x is 150, right is 100, and the width is 0 instead of -50.
    entry.visibleRect = Rectf(x, y, std::max(right, x) - x, std::max(bottom, y) - y);
    entry.childOffset = scrollOffset;
    // When the parent cuts off the left or top, the visible origin moves but the children's origin
    // must not. With a.x = -20, pv.x = 0 and no scroll, the visible part starts at 0 and the
    // offset becomes -20, so children still start at -20.
    if (a.x < pv.x)
        entry.childOffset.x += a.x - pv.x;
    if (a.y < pv.y)
        entry.childOffset.y += a.y - pv.y;
    entry.rect = rect;
    // A reset makes the children's own absolute origin the render origin, moved by renderOffset;
    // otherwise the parent's origin carries on.
    entry.renderOrigin = resetOffset ? entry.childOffset + entry.visibleRect.GetPosition() + renderOffset
                                     : parent.renderOrigin + renderOffset;
    m_Stack.push_back(entry);
    ApplyTop(*m_Owner.currentEvent);
}

void GUIClipState::Pop()
{
    // The root entry does not count as poppable; only End takes it off.
    if (m_Stack.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    ApplyTop(*m_Owner.currentEvent);
}

Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& top = m_Stack.back();
    return ProjectGUIPoint(m_Matrix, point) + top.visibleRect.GetPosition() + top.childOffset;
}

Vector2f GUIClipState::Clip(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& top = m_Stack.back();
    return ProjectGUIPoint(m_InverseMatrix, point) - top.visibleRect.GetPosition() - top.childOffset;
}

void GUIClipState::SetMatrix(const Matrix4x4f& matrix)
{
    // Inverting into a local first means that a refused matrix leaves both the matrix and its
    // inverse as they were.
    Matrix4x4f inverse;
    if (!Matrix4x4f::InvertFull(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Stack.empty())
        ApplyTop(*m_Owner.currentEvent);
}

void GUIClipState::ApplyTop(InputEvent& event)
{
    const GUIClipEntry& top = m_Stack.back();
    // The visible part in the children's coordinates: if 20 units are cut off on the left,
    // childOffset.x is -20 and this rectangle starts at x = 20.
    m_VisibleRectLocal = Rectf(-top.childOffset.x, -top.childOffset.y, top.visibleRect.width, top.visibleRect.height);
    // visibleRect is stored before the GUI matrix, so the mouse has to go back through the inverse
    // matrix for the comparison.
    m_MouseInsideClip = top.visibleRect.Contains(ProjectGUIPoint(m_InverseMatrix, m_AbsoluteMousePosition));
    // Starting from the absolute position each time keeps repeated pushes and pops from adding up
    // in the event's mouse position.
    const Vector2f local = Clip(m_AbsoluteMousePosition);
    event.mousePosition[0] = local.x;
    event.mousePosition[1] = local.y;
    // A wheel event's delta is not a distance between two mouse positions, so it stays as it
    // arrived.
    if (event.type != kScrollWheel)
    {
        const Vector2f delta = local - Clip(m_PreviousAbsoluteMousePosition);
        event.delta[0] = delta.x;
        event.delta[1] = delta.y;
    }
    if (event.type == InputEvent::kRepaint)
        ApplyToDevice(top);
}

void GUIClipState::ApplyToDevice(const GUIClipEntry& top) const
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Vector2f target = GetRenderTargetSize();
    RectInt viewport;
    viewport.width = int32_t(target.x);
    viewport.height = int32_t(target.y);
    // The viewport spans the whole target; cutting is left to the clip rectangle set at the end.
    device.SetViewport(viewport);
    device.SetViewMatrix(Matrix4x4f());

    const float pixelsPerPoint = m_Owner.pixelsPerPoint;
    const float width = std::max(top.visibleRect.width, 0.0f);
    const float height = std::max(top.visibleRect.height, 0.0f);
    // pixelsPerPoint and the target size are divisors further down, so zero or negative values
    // must stop here too.
    if (width <= 0.0f || height <= 0.0f || target.x <= 0.0f || target.y <= 0.0f || pixelsPerPoint <= 0.0f)
    {
        // An empty clip rectangle or target shows nothing: a degenerate ortho
        // would only feed NaNs, and the empty clip rectangle (scale 0, offset
        // 0) sends every point to the transparent texel.
        device.SetProjectionMatrix(CollapsedProjection());
        SetClipRect(Rectf(0, 0, 0, 0));
        return;
    }
    // k cancels out between shift and ortho. With identity matrix, width 200, target 800, one
    // pixel per point, t.x = 50 and s.x = 0, local x = 10 becomes 0.25 * 60 = 15 of 200, which is
    // pixel 60 of 800.
    const Vector2f k(width / target.x, height / target.y);
    const Vector2f t = ProjectGUIPoint(m_Matrix, top.visibleRect.GetPosition() - top.renderOrigin);
    const Vector2f s = ProjectGUIPoint(m_Matrix, -top.childOffset);
    Matrix4x4f scaleAndShift;
    scaleAndShift.SetScale(Vector3f(k.x, k.y, 1.0f));
    scaleAndShift.Get(0, 3) = k.x * t.x;
    scaleAndShift.Get(1, 3) = k.y * t.y;
    Matrix4x4f projection;
    // The larger y is passed as the bottom, so y grows downwards.
    projection.SetOrtho(k.x * s.x, k.x * s.x + width / pixelsPerPoint, k.y * s.y + height / pixelsPerPoint, k.y * s.y,
                        kOrthoNear, kOrthoFar);
    // Read from the right: points go through the GUI matrix, then the shift to the clip's place,
    // then the projection.
    device.SetProjectionMatrix(projection * scaleAndShift * m_Matrix);
    SetClipRect(m_VisibleRectLocal);
}
