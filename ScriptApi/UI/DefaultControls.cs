using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // Builds each standard control from code as a ready-made hierarchy of
    // rect transforms, graphics and components wired together, with the
    // sprites the caller passes (any may be null: that image then has no
    // sprite). Every root comes back without a parent, for the caller to
    // place; each child takes the layer of the object it is attached to.
    // The selectables keep the default colour block. Main thread only.
    public static class DefaultControls
    {
        // The sprites of the controls.
        public struct Resources
        {
            public Sprite standard;     // shared by most controls
            public Sprite background;
            public Sprite inputField;
            public Sprite knob;
            public Sprite checkmark;
            public Sprite dropdown;     // the arrow
            public Sprite mask;
        }

        const float kWidth = 160f;
        const float kThickHeight = 30f;
        const float kThinHeight = 20f;
        static Vector2 s_ThickElementSize = new Vector2(kWidth, kThickHeight);
        static Vector2 s_ThinElementSize = new Vector2(kWidth, kThinHeight);
        static Vector2 s_ImageElementSize = new Vector2(100f, 100f);
        static Color s_DefaultSelectableColor = new Color(1f, 1f, 1f, 1f);
        static Color s_PanelColor = new Color(1f, 1f, 1f, 0.392f);
        static Color s_TextColor = new Color(50f / 255f, 50f / 255f, 50f / 255f, 1f);

        const string kPanelName = "Panel";
        const string kButtonName = "Button";
        const string kTextName = "Text";
        const string kImageName = "Image";
        const string kRawImageName = "RawImage";
        const string kSliderName = "Slider";
        const string kScrollbarName = "Scrollbar";
        const string kToggleName = "Toggle";
        const string kInputFieldName = "InputField";
        const string kDropdownName = "Dropdown";
        const string kScrollViewName = "Scroll View";
        const string kBackgroundName = "Background";
        const string kFillAreaName = "Fill Area";
        const string kFillName = "Fill";
        const string kHandleSlideAreaName = "Handle Slide Area";
        const string kHandleName = "Handle";
        const string kSlidingAreaName = "Sliding Area";
        const string kCheckmarkName = "Checkmark";
        const string kLabelName = "Label";
        const string kPlaceholderName = "Placeholder";
        const string kArrowName = "Arrow";
        const string kTemplateName = "Template";
        const string kViewportName = "Viewport";
        const string kContentName = "Content";
        const string kItemName = "Item";
        const string kItemBackgroundName = "Item Background";
        const string kItemCheckmarkName = "Item Checkmark";
        const string kItemLabelName = "Item Label";
        const string kHorizontalScrollbarName = "Scrollbar Horizontal";
        const string kVerticalScrollbarName = "Scrollbar Vertical";
        const string kDefaultText = "New Text";
        const string kPlaceholderText = "Enter text...";
        static readonly string[] s_DropdownOptionTexts = { "Option A", "Option B", "Option C" };

        // A new unparented object with a rect transform of that size.
        static GameObject CreateUIElementRoot(string name, Vector2 size)
        {
            GameObject child = new GameObject(name);
            RectTransform rectTransform = child.AddComponent<RectTransform>();
            rectTransform.sizeDelta = size;
            return child;
        }

        static GameObject CreateUIObject(string name, GameObject parent)
        {
            GameObject go = new GameObject(name);
            go.AddComponent<RectTransform>();
            SetParentAndAlign(go, parent);
            return go;
        }

        static void SetDefaultTextValues(Text lbl) { lbl.color = s_TextColor; }

        // Under the parent keeping local values, on the parent's layer.
        static void SetParentAndAlign(GameObject child, GameObject parent)
        {
            if (parent == null)
                return;
            child.transform.SetParent(parent.transform, false);
            SetLayerRecursively(child, parent.layer);
        }

        static void SetLayerRecursively(GameObject go, int layer)
        {
            go.layer = layer;
            Transform t = go.transform;
            for (int i = 0; i < t.childCount; i++)
                SetLayerRecursively(t.GetChild(i).gameObject, layer);
        }

        static Image AddImage(GameObject go, Sprite sprite, bool sliced, Color color)
        {
            Image image = go.AddComponent<Image>();
            image.sprite = sprite;
            if (sliced)
                image.type = Image.ImageType.Sliced;
            image.color = color;
            return image;
        }

        static Text AddText(GameObject go, string text)
        {
            Text lbl = go.AddComponent<Text>();
            lbl.text = text;
            SetDefaultTextValues(lbl);
            return lbl;
        }

        static void Stretch(RectTransform rect)
        {
            rect.anchorMin = Vector2.zero;
            rect.anchorMax = Vector2.one;
            rect.sizeDelta = Vector2.zero;
        }

        static void SetRect(RectTransform rect, Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta)
        {
            rect.anchorMin = anchorMin;
            rect.anchorMax = anchorMax;
            rect.sizeDelta = sizeDelta;
        }

        static void SetOffsets(RectTransform rect, Vector2 offsetMin, Vector2 offsetMax)
        {
            rect.offsetMin = offsetMin;
            rect.offsetMax = offsetMax;
        }

        static RectTransform Rect(GameObject go) { return (RectTransform)go.transform; }

        public static GameObject CreatePanel(Resources resources)
        {
            GameObject panelRoot = CreateUIElementRoot(kPanelName, s_ThickElementSize);
            RectTransform rectTransform = Rect(panelRoot);
            Stretch(rectTransform);
            rectTransform.anchoredPosition = Vector2.zero;
            AddImage(panelRoot, resources.background, true, s_PanelColor);
            return panelRoot;
        }

        public static GameObject CreateButton(Resources resources)
        {
            GameObject buttonRoot = CreateUIElementRoot(kButtonName, s_ThickElementSize);
            GameObject childText = CreateUIObject(kTextName, buttonRoot);

            AddImage(buttonRoot, resources.standard, true, s_DefaultSelectableColor);
            buttonRoot.AddComponent<Button>();

            Text text = AddText(childText, kButtonName);
            text.alignment = TextAnchor.MiddleCenter;
            Stretch(Rect(childText));
            return buttonRoot;
        }

        public static GameObject CreateText(Resources resources)
        {
            GameObject go = CreateUIElementRoot(kTextName, s_ThickElementSize);
            AddText(go, kDefaultText);
            return go;
        }

        public static GameObject CreateImage(Resources resources)
        {
            GameObject go = CreateUIElementRoot(kImageName, s_ImageElementSize);
            go.AddComponent<Image>();
            return go;
        }

        public static GameObject CreateRawImage(Resources resources)
        {
            GameObject go = CreateUIElementRoot(kRawImageName, s_ImageElementSize);
            go.AddComponent<RawImage>();
            return go;
        }

        public static GameObject CreateSlider(Resources resources)
        {
            GameObject root = CreateUIElementRoot(kSliderName, s_ThinElementSize);
            GameObject background = CreateUIObject(kBackgroundName, root);
            GameObject fillArea = CreateUIObject(kFillAreaName, root);
            GameObject fill = CreateUIObject(kFillName, fillArea);
            GameObject handleArea = CreateUIObject(kHandleSlideAreaName, root);
            GameObject handle = CreateUIObject(kHandleName, handleArea);

            AddImage(background, resources.background, true, s_DefaultSelectableColor);
            SetRect(Rect(background), new Vector2(0, 0.25f), new Vector2(1, 0.75f), Vector2.zero);

            RectTransform fillAreaRect = Rect(fillArea);
            SetRect(fillAreaRect, new Vector2(0, 0.25f), new Vector2(1, 0.75f), new Vector2(-20, 0));
            fillAreaRect.anchoredPosition = new Vector2(-5, 0);

            Image fillImage = AddImage(fill, resources.standard, true, s_DefaultSelectableColor);
            Rect(fill).sizeDelta = new Vector2(10, 0);

            SetRect(Rect(handleArea), Vector2.zero, Vector2.one, new Vector2(-20, 0));

            Image handleImage = AddImage(handle, resources.knob, false, s_DefaultSelectableColor);
            Rect(handle).sizeDelta = new Vector2(20, 0);

            Slider slider = root.AddComponent<Slider>();
            slider.fillRect = fillImage.rectTransform;
            slider.handleRect = handleImage.rectTransform;
            slider.targetGraphic = handleImage;
            slider.direction = Slider.Direction.LeftToRight;
            return root;
        }

        public static GameObject CreateScrollbar(Resources resources)
        {
            GameObject scrollbarRoot = CreateUIElementRoot(kScrollbarName, s_ThinElementSize);
            GameObject sliderArea = CreateUIObject(kSlidingAreaName, scrollbarRoot);
            GameObject handle = CreateUIObject(kHandleName, sliderArea);

            AddImage(scrollbarRoot, resources.background, true, s_DefaultSelectableColor);
            Image handleImage = AddImage(handle, resources.standard, true, s_DefaultSelectableColor);

            SetRect(Rect(sliderArea), Vector2.zero, Vector2.one, new Vector2(-20, -20));
            Rect(handle).sizeDelta = new Vector2(20, 20);

            Scrollbar scrollbar = scrollbarRoot.AddComponent<Scrollbar>();
            scrollbar.handleRect = Rect(handle);
            scrollbar.targetGraphic = handleImage;
            return scrollbarRoot;
        }

        public static GameObject CreateToggle(Resources resources)
        {
            GameObject toggleRoot = CreateUIElementRoot(kToggleName, s_ThinElementSize);
            GameObject background = CreateUIObject(kBackgroundName, toggleRoot);
            GameObject checkmark = CreateUIObject(kCheckmarkName, background);
            GameObject childLabel = CreateUIObject(kLabelName, toggleRoot);

            Toggle toggle = toggleRoot.AddComponent<Toggle>();
            toggle.isOn = true;

            Image bgImage = AddImage(background, resources.standard, true, s_DefaultSelectableColor);
            Image checkmarkImage = checkmark.AddComponent<Image>();
            checkmarkImage.sprite = resources.checkmark;
            AddText(childLabel, kToggleName);

            toggle.graphic = checkmarkImage;
            toggle.targetGraphic = bgImage;

            RectTransform bgRect = Rect(background);
            SetRect(bgRect, new Vector2(0, 1), new Vector2(0, 1), new Vector2(kThinHeight, kThinHeight));
            bgRect.anchoredPosition = new Vector2(10, -10);

            RectTransform checkmarkRect = Rect(checkmark);
            SetRect(checkmarkRect, new Vector2(0.5f, 0.5f), new Vector2(0.5f, 0.5f), new Vector2(20, 20));
            checkmarkRect.anchoredPosition = Vector2.zero;

            RectTransform labelRect = Rect(childLabel);
            labelRect.anchorMin = Vector2.zero;
            labelRect.anchorMax = Vector2.one;
            SetOffsets(labelRect, new Vector2(23, 1), new Vector2(-5, -2));
            return toggleRoot;
        }

        public static GameObject CreateInputField(Resources resources)
        {
            GameObject root = CreateUIElementRoot(kInputFieldName, s_ThickElementSize);
            GameObject childPlaceholder = CreateUIObject(kPlaceholderName, root);
            GameObject childText = CreateUIObject(kTextName, root);

            AddImage(root, resources.inputField, true, s_DefaultSelectableColor);
            InputField inputField = root.AddComponent<InputField>();

            Text text = AddText(childText, "");
            text.supportRichText = false;

            Text placeholder = childPlaceholder.AddComponent<Text>();
            placeholder.text = kPlaceholderText;
            placeholder.fontStyle = FontStyle.Italic;
            Color placeholderColor = text.color;
            placeholderColor.a *= 0.5f;
            placeholder.color = placeholderColor;

            foreach (GameObject child in new[] { childText, childPlaceholder })
            {
                RectTransform rect = Rect(child);
                Stretch(rect);
                SetOffsets(rect, new Vector2(10, 6), new Vector2(-10, -7));
            }

            inputField.textComponent = text;
            inputField.placeholder = placeholder;
            return root;
        }

        // A scrollbar of the factory turned to run bottom to top, its rect
        // layout flipped with it (so 20 wide), at the right edge of its parent.
        static GameObject CreateVerticalScrollbar(Resources resources, string name, GameObject parent)
        {
            GameObject scrollbar = CreateScrollbar(resources);
            scrollbar.name = name;
            SetParentAndAlign(scrollbar, parent);
            scrollbar.GetComponent<Scrollbar>().SetDirection(Scrollbar.Direction.BottomToTop, true);
            RectTransform rect = Rect(scrollbar);
            rect.anchorMin = Vector2.right;
            rect.anchorMax = Vector2.one;
            rect.pivot = Vector2.one;
            rect.sizeDelta = new Vector2(rect.sizeDelta.x, 0);
            return scrollbar;
        }

        // A mask with its graphic hidden, filling its parent, pinned at the top left.
        static GameObject CreateViewport(Resources resources, GameObject parent)
        {
            GameObject viewport = CreateUIObject(kViewportName, parent);
            Mask mask = viewport.AddComponent<Mask>();
            mask.showMaskGraphic = false;
            AddImage(viewport, resources.mask, true, Color.white);
            return viewport;
        }

        public static GameObject CreateDropdown(Resources resources)
        {
            GameObject root = CreateUIElementRoot(kDropdownName, s_ThickElementSize);
            GameObject label = CreateUIObject(kLabelName, root);
            GameObject arrow = CreateUIObject(kArrowName, root);
            GameObject template = CreateUIObject(kTemplateName, root);
            GameObject viewport = CreateViewport(resources, template);
            GameObject content = CreateUIObject(kContentName, viewport);
            GameObject item = CreateUIObject(kItemName, content);
            GameObject itemBackground = CreateUIObject(kItemBackgroundName, item);
            GameObject itemCheckmark = CreateUIObject(kItemCheckmarkName, item);
            GameObject itemLabel = CreateUIObject(kItemLabelName, item);
            GameObject scrollbar = CreateVerticalScrollbar(resources, kScrollbarName, template);

            Toggle itemToggle = item.AddComponent<Toggle>();
            itemToggle.isOn = true;
            Image itemBgImage = itemBackground.AddComponent<Image>();
            itemBgImage.color = new Color32(245, 245, 245, 255);
            Image itemCheckmarkImage = itemCheckmark.AddComponent<Image>();
            itemCheckmarkImage.sprite = resources.checkmark;
            Text itemLabelText = AddText(itemLabel, "");
            itemLabelText.alignment = TextAnchor.MiddleLeft;
            itemToggle.targetGraphic = itemBgImage;
            itemToggle.graphic = itemCheckmarkImage;

            AddImage(template, resources.standard, true, Color.white);
            ScrollRect templateScrollRect = template.AddComponent<ScrollRect>();
            templateScrollRect.content = Rect(content);
            templateScrollRect.viewport = Rect(viewport);
            templateScrollRect.horizontal = false;
            templateScrollRect.movementType = ScrollRect.MovementType.Clamped;
            templateScrollRect.verticalScrollbar = scrollbar.GetComponent<Scrollbar>();
            templateScrollRect.verticalScrollbarVisibility = ScrollRect.ScrollbarVisibility.AutoHideAndExpandViewport;
            templateScrollRect.verticalScrollbarSpacing = -3;

            Text labelText = AddText(label, "");
            labelText.alignment = TextAnchor.MiddleLeft;
            Image arrowImage = arrow.AddComponent<Image>();
            arrowImage.sprite = resources.dropdown;

            Image backgroundImage = AddImage(root, resources.standard, true, s_DefaultSelectableColor);
            Dropdown dropdown = root.AddComponent<Dropdown>();
            dropdown.targetGraphic = backgroundImage;
            dropdown.template = Rect(template);
            dropdown.captionText = labelText;
            dropdown.itemText = itemLabelText;
            foreach (string optionText in s_DropdownOptionTexts)
                dropdown.options.Add(new Dropdown.OptionData { text = optionText });
            dropdown.RefreshShownValue();
            itemLabelText.text = s_DropdownOptionTexts[0];

            RectTransform labelRect = Rect(label);
            labelRect.anchorMin = Vector2.zero;
            labelRect.anchorMax = Vector2.one;
            SetOffsets(labelRect, new Vector2(10, 6), new Vector2(-25, -7));

            RectTransform arrowRect = Rect(arrow);
            SetRect(arrowRect, new Vector2(1, 0.5f), new Vector2(1, 0.5f), new Vector2(20, 20));
            arrowRect.anchoredPosition = new Vector2(-15, 0);

            RectTransform templateRect = Rect(template);
            SetRect(templateRect, Vector2.zero, new Vector2(1, 0), new Vector2(0, 150));
            templateRect.pivot = new Vector2(0.5f, 1);
            templateRect.anchoredPosition = new Vector2(0, 2);

            RectTransform viewportRect = Rect(viewport);
            SetRect(viewportRect, Vector2.zero, Vector2.one, new Vector2(-18, 0));
            viewportRect.pivot = new Vector2(0, 1);

            RectTransform contentRect = Rect(content);
            SetRect(contentRect, new Vector2(0f, 1), Vector2.one, new Vector2(0, 28));
            contentRect.pivot = new Vector2(0.5f, 1);
            contentRect.anchoredPosition = Vector2.zero;

            SetRect(Rect(item), new Vector2(0, 0.5f), new Vector2(1, 0.5f), new Vector2(0, 20));
            Stretch(Rect(itemBackground));

            RectTransform itemCheckmarkRect = Rect(itemCheckmark);
            SetRect(itemCheckmarkRect, new Vector2(0, 0.5f), new Vector2(0, 0.5f), new Vector2(20, 20));
            itemCheckmarkRect.anchoredPosition = new Vector2(10, 0);

            RectTransform itemLabelRect = Rect(itemLabel);
            itemLabelRect.anchorMin = Vector2.zero;
            itemLabelRect.anchorMax = Vector2.one;
            SetOffsets(itemLabelRect, new Vector2(20, 1), new Vector2(-10, -2));

            template.SetActive(false);
            return root;
        }

        public static GameObject CreateScrollView(Resources resources)
        {
            GameObject root = CreateUIElementRoot(kScrollViewName, new Vector2(200, 200));
            GameObject viewport = CreateViewport(resources, root);
            GameObject content = CreateUIObject(kContentName, viewport);

            GameObject hScrollbar = CreateScrollbar(resources);
            hScrollbar.name = kHorizontalScrollbarName;
            SetParentAndAlign(hScrollbar, root);
            RectTransform hScrollbarRect = Rect(hScrollbar);
            hScrollbarRect.anchorMin = Vector2.zero;
            hScrollbarRect.anchorMax = Vector2.right;
            hScrollbarRect.pivot = Vector2.zero;
            hScrollbarRect.sizeDelta = new Vector2(0, hScrollbarRect.sizeDelta.y);

            GameObject vScrollbar = CreateVerticalScrollbar(resources, kVerticalScrollbarName, root);

            Stretch(Rect(viewport));
            Rect(viewport).pivot = Vector2.up;

            RectTransform contentRect = Rect(content);
            contentRect.anchorMin = Vector2.up;
            contentRect.anchorMax = Vector2.one;
            contentRect.sizeDelta = new Vector2(0, 300);
            contentRect.pivot = Vector2.up;

            ScrollRect scrollRect = root.AddComponent<ScrollRect>();
            scrollRect.content = contentRect;
            scrollRect.viewport = Rect(viewport);
            scrollRect.horizontalScrollbar = hScrollbar.GetComponent<Scrollbar>();
            scrollRect.verticalScrollbar = vScrollbar.GetComponent<Scrollbar>();
            scrollRect.horizontalScrollbarVisibility = ScrollRect.ScrollbarVisibility.AutoHideAndExpandViewport;
            scrollRect.verticalScrollbarVisibility = ScrollRect.ScrollbarVisibility.AutoHideAndExpandViewport;
            scrollRect.horizontalScrollbarSpacing = -3;
            scrollRect.verticalScrollbarSpacing = -3;

            AddImage(root, resources.background, true, s_PanelColor);
            return root;
        }
    }
}
