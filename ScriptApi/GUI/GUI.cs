using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // How a texture is fitted into a rectangle.
    public enum TextureScaleMode
    {
        ScaleToRect = 0,  // stretched over the rectangle
        CropToRect = 1,   // aspect kept, the rectangle filled, the long side cropped
        FitInRect = 2     // aspect kept, the whole image inside, centred
    }

    // The immediate-mode controls scripts call from OnGUI, and the GUI state
    // they share between events: colours, the changed flag, the GUI matrix,
    // the skin in use and the materials textures are drawn with. Main
    // thread only, inside a GUI pass.
    public static partial class GUI
    {
        internal static float repeatStepAmount = 10.0f;
        internal static int activeScrollbarId = 0;
        internal static int keyboardTextInputId = -1;
        internal static readonly int boxHint = ScriptApiTexts.BoxKind.GetHashCode();
        internal static readonly int holdButtonHint = ScriptApiTexts.HoldButtonKind.GetHashCode();
        internal static readonly int sliderHint = ScriptApiTexts.SliderKind.GetHashCode();
        internal static readonly int clipGroupHint = ScriptApiTexts.ClipGroupKind.GetHashCode();
        internal static readonly int scrollAreaHint = ScriptApiTexts.ScrollAreaKind.GetHashCode();
        internal static GUISkin currentSkin;
        // The open scroll areas, innermost on top.
        internal static readonly Stack<ScrollAreaState> scrollAreaStates = new Stack<ScrollAreaState>();
        // The clock of held arrows and trough presses, in milliseconds: the
        // engine's real time, the wall clock on a device, which a repeatable
        // run steps with game time, so a held arrow pages alike however fast
        // the frames are made. Tests replace it to step time themselves.
        internal static Func<double> repeatClock = EngineMilliseconds;
        static double nextRepeatTime = repeatClock();
        static int troughSide;

        static double EngineMilliseconds() { return Time.realtimeSinceStartup * 1000.0; }

        internal static double Now { get { return repeatClock(); } }
        internal static void SetNextRepeatTime(double time) { nextRepeatTime = time; }
        internal static double GetNextRepeatTime() { return nextRepeatTime; }
        internal static void SetTroughSide(int side) { troughSide = side; }
        internal static int GetTroughSide() { return troughSide; }

        // Tints everything drawn.
        public static Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_color(ref Color value);

        // Tints text and images (times color).
        public static Color contentColor { get { Color value; INTERNAL_get_contentColor(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_contentColor(out Color value);

        // Set by a control whose value changed; false at the start of every OnGUI call.
        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Texture drawing with alpha blending, and without.
        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Always true in the player.
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // The player has no host window to repaint: does nothing.
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InternalRepaintEditorWindow();

        // The matrix applied to all GUI drawing and input.
        public static Matrix4x4 TransformMatrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        // The skin controls draw with; a null or destroyed skin selects the
        // default skin. Inside OnGUI only.
        public static GUISkin ActiveSkin
        {
            get
            {
                GUIUtility.RequireInsideOnGUI();
                return currentSkin;
            }
            set
            {
                GUIUtility.RequireInsideOnGUI();
                if (value == null)
                    value = GUIUtility.GetDefaultSkin();
                currentSkin = value;
                if (value != null)
                    value.MakeCurrent();
            }
        }

        public static void LabelControl(Rect position, string text) { LabelControl(position, GUIContent.ScratchText(text), currentSkin.labelStyle); }

        public static void LabelControl(Rect position, GUIContent content, GUIStyle style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, style.nativePtr);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        public static void BoxControl(Rect position, string text) { BoxControl(position, GUIContent.ScratchText(text), currentSkin.boxStyle); }
        public static void BoxControl(Rect position, string text, GUIStyle style) { BoxControl(position, GUIContent.ScratchText(text), style); }

        // Drawn by its style on repaint; never takes the mouse.
        public static void BoxControl(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(boxHint, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        // True on the event that completes a click.
        public static bool ButtonControl(Rect position, string text) { return ButtonControl(position, text, currentSkin.buttonStyle); }

        public static bool ButtonControl(Rect position, string text, GUIStyle style)
        {
            return INTERNAL_CALL_DoButton(ref position, GUIContent.ScratchText(text), style.nativePtr);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        // True on every repaint while held with the mouse over it, and on the release over it.
        public static bool HoldButtonControl(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            GUIUtility.RequireInsideOnGUI();
            int id = GUIUtility.GetControlID(holdButtonHint, focusType, position);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(e.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        e.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    e.Use();
                    return position.Contains(e.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return GUIUtility.hotControl == id && position.Contains(e.mousePosition);
                default:
                    return false;
            }
        }

        public static void TextureControl(Rect position, Texture image) { TextureControl(position, image, TextureScaleMode.ScaleToRect); }

        public static void TextureControl(Rect position, Texture image, TextureScaleMode scaleMode)
        {
            TextureControl(position, image, scaleMode, true);
        }

        public static void TextureControl(Rect position, Texture image, TextureScaleMode scaleMode, bool alphaBlend)
        {
            TextureControl(position, image, scaleMode, alphaBlend, 0);
        }

        // Repaints only. imageAspect 0 takes the texture's own width / height.
        public static void TextureControl(Rect position, Texture image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            if (image == null)
            {
                Debug.LogWarning(ScriptApiTexts.TextureControlWithoutTexture);
                return;
            }
            if (imageAspect == 0)
                imageAspect = (float)image.width / image.height;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.texture = image;
            arguments.color = color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            if (FitTexture(position, imageAspect, scaleMode, out arguments.screenRect, out arguments.sourceRect))
                Graphics.DrawTexture(ref arguments);
        }

        // Where a texture of imageAspect lands in position and which part of
        // it shows; false for a mode that draws nothing.
        internal static bool FitTexture(Rect position, float imageAspect, TextureScaleMode scaleMode, out Rect screenRect,
                                        out Rect sourceRect)
        {
            float screenAspect = position.width / position.height;
            bool wider = screenAspect > imageAspect;
            float stretch = wider ? imageAspect / screenAspect : screenAspect / imageAspect;
            screenRect = position;
            sourceRect = new Rect(0, 0, 1, 1);
            switch (scaleMode)
            {
                case TextureScaleMode.ScaleToRect:
                    return true;
                case TextureScaleMode.CropToRect:
                    sourceRect = wider ? new Rect(0, (1 - stretch) * 0.5f, 1, stretch) : new Rect(0.5f - stretch * 0.5f, 0, stretch, 1);
                    return true;
                case TextureScaleMode.FitInRect:
                    screenRect = wider ? new Rect(position.xMin + (1 - stretch) * position.width * 0.5f, position.yMin, stretch * position.width, position.height)
                                       : new Rect(position.xMin, position.yMin + (1 - stretch) * position.height * 0.5f, position.width, stretch * position.height);
                    return true;
                default:
                    return false;
            }
        }

        // The function that fills a window, with the window's id; chained
        // functions run in the order they were added.
        public delegate void WindowFunction(int id);

        // Declares the window for this pass (in the current skin's window
        // style, titled text) and answers its rectangle after this event:
        // moved or resized by the layout, or as given. Its function runs
        // with automatic layout at the window's size.
        public static Rect WindowControl(int id, Rect clientRect, WindowFunction func, string text)
        {
            GUIContent content = GUIContent.ScratchText(text);
            GUISkin skin = ActiveSkin;
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, content, skin.windowStyle, skin, true);
        }

        // Called by the engine to run one window's function: the window's
        // layout tree is selected (and begun and laid out in the layout
        // event, fixed to width x height when forceRect is set), and the
        // window's skin is current only while the function runs.
        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin skin, int forceRect, float width,
                                                float height, GUIStyle style)
        {
            GUILayoutUtility.SelectLayoutTree(id, true);
            GUISkin saved = ActiveSkin;
            if (Event.current.type == EventType.Layout)
            {
                LayoutOption[] options = forceRect != 0 ? new[] { GUIAutoLayout.FixedWidth(width), GUIAutoLayout.FixedHeight(height) } : null;
                GUILayoutUtility.BeginWindowLayout(id, style, options);
            }
            ActiveSkin = skin;
            func(id);
            if (Event.current.type == EventType.Layout)
                GUILayoutUtility.PerformLayout();
            ActiveSkin = saved;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title,
                                                           GUIStyle style, GUISkin skin, bool forceRectOnLayout);
    }
}
