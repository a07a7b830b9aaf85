using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // The pieces the screens' layouts make their objects of (the scenes
    // store only each screen's root canvas and its layout behaviour; the
    // screen's objects, prefabs among them, are made as the scene wakes).
    // Everything is placed by hand, in pixels: no layout group. Prefabs live
    // under an inactive holder, so their behaviours never run; their
    // instances do. Main thread only.
    public static class ScreenParts
    {
        public static readonly Color Backdrop = new Color(0.93f, 0.93f, 0.95f, 1f);
        public static readonly Color Accent = new Color(0.16f, 0.3f, 0.55f, 1f);
        public static readonly Color Card = new Color(1f, 1f, 1f, 1f);
        public static readonly Color Ink = new Color(0.1f, 0.1f, 0.15f, 1f);
        public static readonly Color Shade = new Color(0f, 0f, 0f, 0.6f);
        public static readonly Color Alert = new Color(0.8f, 0.42f, 0.1f, 1f);
        public static readonly Vector2 TopLeft = new Vector2(0, 1);
        public static readonly Vector2 Left = new Vector2(0, 0.5f);
        public static readonly Vector2 Centre = new Vector2(0.5f, 0.5f);

        // The screen's root canvas (stored with the scene, so it is the
        // screen's size), drawn below the overlays and taking taps.
        public static void Screen(GameObject root)
        {
            OverlayUI.MakeCanvas(root, -1);
        }

        // A rect under the parent: its anchors, pivot, position from the
        // anchors and size beyond them, in pixels.
        public static GameObject Rect(string name, GameObject parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                                      Vector2 position, Vector2 size)
        {
            GameObject made = new GameObject(name, typeof(RectTransform));
            RectTransform rect = (RectTransform)made.transform;
            if (parent != null)
                rect.SetParent(parent.transform, false);
            rect.anchorMin = anchorMin;
            rect.anchorMax = anchorMax;
            rect.pivot = pivot;
            rect.anchoredPosition = position;
            rect.sizeDelta = size;
            return made;
        }

        // A rect filling its parent.
        public static GameObject Fill(string name, GameObject parent)
        {
            return Rect(name, parent, Vector2.zero, Vector2.one, Centre, Vector2.zero, Vector2.zero);
        }

        public static Image Paint(GameObject gameObject, Color colour)
        {
            gameObject.AddComponent<CanvasRenderer>();
            Image image = gameObject.AddComponent<Image>();
            image.color = colour;
            return image;
        }

        // A frame of four edges, `thickness` pixels, inside the object's rect.
        public static void Frame(GameObject gameObject, float thickness, Color colour)
        {
            foreach (bool vertical in new[] { false, true })
                foreach (float end in new[] { 0f, 1f })
                {
                    Vector2 min = vertical ? new Vector2(end, 0) : new Vector2(0, end);
                    Vector2 max = vertical ? new Vector2(end, 1) : new Vector2(1, end);
                    Vector2 size = vertical ? new Vector2(thickness, 0) : new Vector2(0, thickness);
                    Paint(Rect("Edge", gameObject, min, max, new Vector2(end, end), Vector2.zero, size), colour);
                }
        }

        // A label filling its object, in the built-in font.
        public static Text Label(GameObject gameObject, int size, Color colour, TextAnchor alignment)
        {
            Text label = OverlayUI.Label(gameObject, size);
            label.color = colour;
            label.alignment = alignment;
            return label;
        }

        // A label for texts the catalog gives (names, titles): as large as
        // `size`, smaller down to `smallest` when the text would not fit.
        public static Text FittingLabel(GameObject gameObject, int size, int smallest, Color colour, TextAnchor alignment)
        {
            Text label = Label(gameObject, size, colour, alignment);
            label.resizeTextForBestFit = true;
            label.resizeTextMinSize = smallest;
            label.resizeTextMaxSize = size;
            return label;
        }

        // A painted button with a caption filling it, `size` pixels high.
        public static Button CaptionedButton(GameObject gameObject, string caption, Color colour, int size = 14)
        {
            Image image = Paint(gameObject, colour);
            Button button = gameObject.AddComponent<Button>();
            button.targetGraphic = image;
            Label(Fill("Caption", gameObject), size, Color.white, TextAnchor.MiddleCenter).text = caption;
            return button;
        }

        // The holder of a screen's prefabs: inactive, so they stay templates.
        public static GameObject PrefabHolder(GameObject root)
        {
            GameObject holder = new GameObject("Prefabs", typeof(RectTransform));
            holder.transform.SetParent(root.transform, false);
            holder.SetActive(false);
            return holder;
        }

        // A scroll view over the object's area, in one direction, clipped to
        // it; its content is returned. A faint backing takes the drags.
        public static RectTransform ScrollView(GameObject view, bool horizontal, Vector2 contentAnchorMin,
                                               Vector2 contentAnchorMax, Vector2 contentPivot)
        {
            Paint(view, new Color(1, 1, 1, 0));
            view.AddComponent<RectMask2D>();
            GameObject content = Rect("Content", view, contentAnchorMin, contentAnchorMax, contentPivot, Vector2.zero,
                                      Vector2.zero);
            ScrollRect scroll = view.AddComponent<ScrollRect>();
            scroll.content = (RectTransform)content.transform;
            scroll.horizontal = horizontal;
            scroll.vertical = !horizontal;
            return scroll.content;
        }
    }
}
