#pragma once
// The clip stack and GUI matrix. GUI groups, scroll views and windows draw
// their children in a coordinate system of their own and cut them off at
// their edges: the stack keeps one entry per open group. Every change of the
// top entry re-expresses the current event's mouse position in the top
// entry's coordinates, decides whether the mouse lies inside the visible
// part, and, during repaint, sets the device's viewport, projection and
// clip-texture matrix so that drawing in local coordinates lands at the
// right place and is cut at the visible rectangle. A script-settable GUI
// matrix applies on top of everything and returns to identity at Begin.
//
// The state lives inside the GUIState and acts on its current event. Failures
// (unbalanced pushes and pops, a singular matrix) are logged errors that
// leave the stack as it was.
// Threading: main thread only.
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"

class GUIState;
class InputEvent;

struct GUIClipEntry
{
    Rectf visibleRect;      // screen GUI coordinates (before the matrix); size never negative
    Rectf rect;             // as pushed, in the parent's local coordinates
    Vector2f childOffset;   // from visibleRect's origin to the children's origin
    Vector2f renderOrigin;  // screen GUI position rendering treats as the target origin
};

class GUIClipState
{
public:
    explicit GUIClipState(GUIState& owner) : m_Owner(owner) {}
    GUIClipState(const GUIClipState&) = delete;
    GUIClipState& operator=(const GUIClipState&) = delete;

    // Start of every OnGUI call and window step: takes the event's mouse
    // position as the screen position, resets the matrix and pushes the root.
    void Begin(InputEvent& event);
    // Removes the root, reporting an unbalanced stack (not for ignored or
    // used events), and puts the event's mouse back into screen coordinates.
    void End(InputEvent& event);
    // Empties the stack without any check (after a script exception).
    void Reset() { m_Stack.clear(); }

    void Push(const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset, bool resetOffset);
    void Pop();

    // A local point of the top entry to screen, and back; (0, 0) on an empty stack.
    Vector2f Unclip(const Vector2f& point) const;
    Vector2f Clip(const Vector2f& point) const;

    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }
    // Refuses (logs) a matrix that cannot be inverted.
    void SetMatrix(const Matrix4x4f& matrix);

    Rectf GetVisibleRectLocal() const { return m_VisibleRectLocal; }
    bool IsMouseInsideClip() const { return m_MouseInsideClip; }
    Vector2f GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    Vector2f GetPreviousAbsoluteMousePosition() const { return m_PreviousAbsoluteMousePosition; }
    const std::vector<GUIClipEntry>& GetStack() const { return m_Stack; }

private:
    void ApplyTop(InputEvent& event);
    void ApplyToDevice(const GUIClipEntry& top) const;

    GUIState& m_Owner;
    std::vector<GUIClipEntry> m_Stack;  // bottom first; keeps its storage between calls
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_PreviousAbsoluteMousePosition;
    Rectf m_VisibleRectLocal;
    bool m_MouseInsideClip = false;
};

// The 2D result of the matrix times (p.x, p.y, 0, 1), divided by w; (0, 0)
// when |w| is 1e-7 or less.
Vector2f ProjectGUIPoint(const Matrix4x4f& matrix, const Vector2f& point);
