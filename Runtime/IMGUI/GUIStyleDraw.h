#pragma once
// Drawing with a style: every control draws itself in the repaint event by
// asking its style to draw a rectangle with a content in an interaction
// state. The style picks the state to show (a state counts only when its
// background texture resolves), draws that state's background with its
// unscaled border and its overflow, places image and text inside the padded
// rectangle by the image position and alignment, cuts the content at the
// content rectangle when the style clips text, and, for text fields, draws
// the caret, the selection and the underline of an input-method composition.
//
// Everything is drawn in the local coordinates of the clip stack's top entry
// and cut at its visible rectangle through the clip-texture matrix; the
// clip-texture matrix is left at the visible rectangle. Missing textures,
// fonts or the text module leave the affected part undrawn, silently.
// Threading: main thread, repaint events.
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"

class GUIState;
struct GUIContent;
struct GUIStyle;
struct GUIStyleState;

// The interaction a control is drawn in.
struct GUIDrawStates
{
    bool isHover = false;
    bool isActive = false;
    bool on = false;
    bool hasKeyboardFocus = false;
};

// The caret and selection of a text field: the caret sits at `cursorIndex`,
// the selection runs to `selectIndex`; a composition is underlined instead
// and the caret drawn at `selectIndex`.
struct GUITextSelection
{
    int cursorIndex = 0;
    int selectIndex = 0;
    bool isComposition = false;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
};

// Where image and text go inside a content rectangle, and the size they take together.
struct GUIContentLayout
{
    Rectf image;    // (0, 0, 0, 0) when there is no image to draw
    Rectf text;     // (0, 0, 0, 0) when there is no text to draw
    Vector2f size;  // the content's size, image and text together
};

// imagePosition: 0 image left of text, 1 above, 2 image only, 3 text only;
// alignment: the text anchor 0..8.
GUIContentLayout LayoutContent(const Rectf& contentRect, const Vector2f& imageSize, const Vector2f& textSize,
                               int imagePosition, int alignment, const Vector2f& contentOffset);

// The state shown for the interaction: hover, focus and press (which wins)
// over normal, the "on" forms when `on`; only states with a background count;
// a disabled GUI shows normal (onNormal).
const GUIStyleState& ChooseState(const GUIState& state, const GUIStyle& style, const GUIDrawStates& states);

// Draws the style over `rect` (snapped to whole pixels, fixed sizes applied);
// nothing when it lies wholly above or below the visible rectangle. Hover
// counts only while the control state allows hover.
void Draw(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
          const GUIDrawStates& states);
// Draws the style for the control `controlID`: hover when the mouse lies in
// `rect` inside the clip (and the control is hot or nothing is), pressed
// while it is hot, focused while it has keyboard focus. The mouse counts as
// used when it lies in `rect` inside the clip.
void DrawWithControlID(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                       int controlID, bool on);
// A text field: background, then with keyboard focus the selection (or the
// composition's underline) and caret, then the text over them.
void DrawWithTextSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                           const GUIDrawStates& states, const GUITextSelection& selection);
// The caret alone, one pixel wide and one line high, cut at the current clip.
void DrawCursor(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int index,
                const ColorRGBAf& cursorColor);

// Real time (seconds) of the last mouse down, mouse up or key down; the caret blinks from it.
float GetCursorFlashOffset();
