using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexApp
{
    // Puts the overlays on screen: each overlay's root is a screen overlay
    // canvas (stored with the scene, so the engine sizes it to the screen)
    // that is given its order, scaled to the screen in layout units
    // (PhoneLayoutScaler) and made to take taps, its panel a plain backing image that
    // stops taps reaching what lies under it, its texts labels in the
    // built-in font and its buttons images with a button each. Positions are
    // set here by hand, in layout units from the parent's centre (no layout group).
    // Every graphic gets the canvas renderer it draws through.
    // The overlay objects must carry rect transforms. Main thread only.
    public static class OverlayUI
    {
        public const string BuiltinFont = "builtin/arial";
        static readonly Color PanelColour = new Color(0.1f, 0.1f, 0.12f, 0.9f);
        static readonly Color BackdropColour = new Color(0f, 0f, 0f, 0.35f);
        static readonly Color ButtonColour = new Color(0.25f, 0.45f, 0.8f, 1f);

        // The overlay's root canvas, drawn in that order among the overlays.
        public static void MakeCanvas(GameObject root, int order)
        {
            Canvas canvas = root.GetComponent<Canvas>();
            canvas.sortingOrder = order;
            root.AddComponent<PhoneLayoutScaler>();
            root.AddComponent<GraphicRaycaster>();
        }

        // The object's rect: width x height around its centre, at (x, y) from the parent's centre.
        public static void Place(GameObject gameObject, float x, float y, float width, float height)
        {
            RectTransform rect = (RectTransform)gameObject.transform;
            rect.anchorMin = rect.anchorMax = new Vector2(0.5f, 0.5f);
            rect.pivot = new Vector2(0.5f, 0.5f);
            rect.anchoredPosition = new Vector2(x, y);
            rect.sizeDelta = new Vector2(width, height);
        }

        public static Image Backing(GameObject gameObject)
        {
            gameObject.AddComponent<CanvasRenderer>();
            Image image = gameObject.AddComponent<Image>();
            image.color = PanelColour;
            return image;
        }

        // A dimmed image over the whole overlay, behind its other children,
        // that stops taps reaching what lies under the overlay anywhere.
        public static void Backdrop(GameObject root)
        {
            var backdrop = new GameObject(AppTexts.BackdropName, typeof(RectTransform));
            backdrop.transform.SetParent(root.transform, false);
            backdrop.transform.SetAsFirstSibling();
            RectTransform rect = (RectTransform)backdrop.transform;
            rect.anchorMin = Vector2.zero;
            rect.anchorMax = Vector2.one;
            rect.sizeDelta = Vector2.zero;
            rect.anchoredPosition = Vector2.zero;
            Backing(backdrop).color = BackdropColour;
        }

        // A white label, centred, of that size.
        public static Text Label(GameObject gameObject, int size)
        {
            gameObject.AddComponent<CanvasRenderer>();
            Text label = gameObject.AddComponent<Text>();
            label.font = (Font)Resources.Load(BuiltinFont);
            label.fontSize = size;
            label.alignment = TextAnchor.MiddleCenter;
            label.color = Color.white;
            label.text = "";
            return label;
        }

        // A button whose click runs `clicked`, with the click sound.
        public static Button Button(GameObject gameObject, EngineAction clicked)
        {
            UISounds.AddClick(gameObject);
            gameObject.AddComponent<CanvasRenderer>();
            Image image = gameObject.AddComponent<Image>();
            image.color = ButtonColour;
            Button button = gameObject.AddComponent<Button>();
            button.targetGraphic = image;
            button.onClick.AddListener(clicked);
            return button;
        }

        // An event system with a touch input module on the host object when
        // none is current, so taps reach the overlays in every scene.
        public static void EnsureEventSystem(GameObject host)
        {
            if (EventSystem.current != null)
                return;
            EventSystem system = host.AddComponent<EventSystem>();
            host.AddComponent<TouchInputModule>();
            EventSystem.current = system;
        }
    }
}
