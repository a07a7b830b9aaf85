using System;
using System.Collections;
using System.Collections.Generic;

namespace KyvexEngine.UI
{
    // The selectable that shows the caption of one chosen option and, on a
    // click or a submit, opens a pop-up list of every option, cloned from
    // its template hierarchy under the template's parent. The list is its
    // own sorting canvas (order 30000) above the rest of the UI, fades in
    // and out through its canvas group over 0.15 s of unscaled time, and has
    // a transparent full-canvas blocker just below it that closes it when
    // anything outside is clicked. A hidden list is destroyed 0.15 s of
    // unscaled time later, so a paused game still closes it; disabling the
    // dropdown destroys the list and the blocker at once. While a list is
    // open or closing, Show does nothing. Main thread only.
    [ComponentMenu("UI/Dropdown")]
    [RequiredComponent(typeof(RectTransform))]
    public class Dropdown : Selectable, IPointerClickHandler, ISubmitHandler, ICancelHandler
    {
        // The component on each entry of a shown list.
        public class DropdownItem : MonoBehaviour, IPointerEnterHandler, ICancelHandler
        {
            [SerializeField] Text m_Text;
            [SerializeField] Image m_Image;
            [SerializeField] RectTransform m_RectTransform;
            [SerializeField] Toggle m_Toggle;

            public Text text { get { return m_Text; } set { m_Text = value; } }
            public Image image { get { return m_Image; } set { m_Image = value; } }
            public RectTransform rectTransform { get { return m_RectTransform; } set { m_RectTransform = value; } }
            public Toggle toggle { get { return m_Toggle; } set { m_Toggle = value; } }

            public virtual void OnPointerEnter(PointerEventData eventData) { EventSystem.current.SetSelectedGameObject(gameObject); }

            public virtual void OnCancel(BaseEventData eventData)
            {
                Dropdown dropdown = GetComponentInParent<Dropdown>();
                if (dropdown)
                    dropdown.Hide();
            }
        }

        [Serializable]
        public class OptionData
        {
            [SerializeField] string m_Text;
            [SerializeField] Sprite m_Image;

            public OptionData() { }
            public OptionData(string text) { this.text = text; }
            public OptionData(Sprite image) { this.image = image; }
            public OptionData(string text, Sprite image)
            {
                this.text = text;
                this.image = image;
            }

            public string text { get { return m_Text; } set { m_Text = value; } }
            public Sprite image { get { return m_Image; } set { m_Image = value; } }
        }

        [Serializable]
        public class OptionDataList
        {
            [SerializeField] List<OptionData> m_Options = new List<OptionData>();

            public List<OptionData> options { get { return m_Options; } set { m_Options = value; } }
        }

        [Serializable]
        public class DropdownEvent : EngineEvent<int> { }

        // Seconds of unscaled time of the fades and of the wait before a
        // hidden list is destroyed.
        const float kFadeSeconds = 0.15f;

        // Sorting order of the template's canvas, hence of every list.
        const int kListSortingOrder = 30000;

        [SerializeField] RectTransform m_Template;
        [SerializeField] Text m_CaptionText;
        [SerializeField] Image m_CaptionImage;
        [SerializeField] Text m_ItemText;
        [SerializeField] Image m_ItemImage;
        [SerializeField] int m_Value;
        [SerializeField] OptionDataList m_Options = new OptionDataList();
        [SerializeField] DropdownEvent m_OnValueChanged = new DropdownEvent();

        GameObject m_Dropdown;   // the open or closing list
        GameObject m_Blocker;    // while the list is open
        readonly List<DropdownItem> m_Items = new List<DropdownItem>();
        TweenRunner<FloatTween> m_AlphaTweenRunner;
        bool validTemplate = false;

        protected Dropdown() { }

        public RectTransform template { get { return m_Template; } set { m_Template = value; RefreshShownValue(); } }
        public Text captionText { get { return m_CaptionText; } set { m_CaptionText = value; RefreshShownValue(); } }
        public Image captionImage { get { return m_CaptionImage; } set { m_CaptionImage = value; RefreshShownValue(); } }
        public Text itemText { get { return m_ItemText; } set { m_ItemText = value; RefreshShownValue(); } }
        public Image itemImage { get { return m_ItemImage; } set { m_ItemImage = value; RefreshShownValue(); } }
        public List<OptionData> options { get { return m_Options.options; } set { m_Options.options = value; RefreshShownValue(); } }
        public DropdownEvent onValueChanged { get { return m_OnValueChanged; } set { m_OnValueChanged = value; } }

        // Clamped to the options; the event goes out whenever the given value
        // differs from the old one, even when it clamps back to it. Without
        // options nothing changes.
        public int value
        {
            get { return m_Value; }
            set
            {
                if (value == m_Value || options.Count == 0)
                    return;
                m_Value = Mathf.Clamp(value, 0, options.Count - 1);
                RefreshShownValue();
                m_OnValueChanged.Invoke(m_Value);
            }
        }

        // Keeps the target graphic it was given: it adopts no graphic of its object.
        protected override void Awake()
        {
            m_AlphaTweenRunner = new TweenRunner<FloatTween>();
            m_AlphaTweenRunner.Init(this);
            if (m_CaptionImage)
                m_CaptionImage.enabled = m_CaptionImage.sprite != null;
            if (m_Template)
                m_Template.gameObject.SetActive(false);
        }

        // A list still open or closing goes at once with its blocker, so no
        // orphan list above the UI keeps taking taps.
        protected override void OnDisable()
        {
            DestroyListNow();
            base.OnDisable();
        }

        public void RefreshShownValue()
        {
            if (options.Count == 0)
                return;
            OptionData data = options[Mathf.Clamp(m_Value, 0, options.Count - 1)];
            if (m_CaptionText)
                m_CaptionText.text = data != null && data.text != null ? data.text : "";
            if (m_CaptionImage)
            {
                m_CaptionImage.sprite = data != null ? data.image : null;
                m_CaptionImage.enabled = m_CaptionImage.sprite != null;
            }
        }

        public void AddOptions(List<OptionData> newOptions)
        {
            options.AddRange(newOptions);
            RefreshShownValue();
        }

        public void ClearOptions()
        {
            options.Clear();
            RefreshShownValue();
        }

        // Checks the template and makes it a list's pattern: its first toggle
        // becomes the item, and the template its own sorting canvas with a
        // raycaster and a canvas group. It ends inactive either way.
        void SetupTemplate()
        {
            validTemplate = false;
            if (!m_Template)
            {
                Debug.LogError(UITexts.DropdownNoTemplate, this);
                return;
            }

            GameObject templateGo = m_Template.gameObject;
            templateGo.SetActive(true);
            Toggle itemToggle = m_Template.GetComponentInChildren<Toggle>();

            string error = null;
            if (itemToggle == null || itemToggle.transform == template)
                error = UITexts.DropdownNoItemToggle;
            else if (!(itemToggle.transform.parent is RectTransform))
                error = UITexts.DropdownItemParentNotRect;
            else if (itemText != null && !itemText.transform.IsChildOf(itemToggle.transform))
                error = UITexts.DropdownItemTextOutside;
            else if (itemImage != null && !itemImage.transform.IsChildOf(itemToggle.transform))
                error = UITexts.DropdownItemImageOutside;
            if (error != null)
            {
                Debug.LogError(error, template);
                templateGo.SetActive(false);
                return;
            }

            DropdownItem item = itemToggle.gameObject.AddComponent<DropdownItem>();
            item.text = m_ItemText;
            item.image = m_ItemImage;
            item.toggle = itemToggle;
            item.rectTransform = (RectTransform)itemToggle.transform;

            Canvas popupCanvas = GetOrAddComponent<Canvas>(templateGo);
            popupCanvas.overrideSorting = true;
            popupCanvas.sortingOrder = kListSortingOrder;
            GetOrAddComponent<GraphicRaycaster>(templateGo);
            GetOrAddComponent<CanvasGroup>(templateGo);
            templateGo.SetActive(false);
            validTemplate = true;
        }

        static T GetOrAddComponent<T>(GameObject go) where T : Component
        {
            T comp = go.GetComponent<T>();
            if (!comp)
                comp = go.AddComponent<T>();
            return comp;
        }

        public virtual void OnPointerClick(PointerEventData eventData) { Show(); }
        public virtual void OnSubmit(BaseEventData eventData) { Show(); }
        public virtual void OnCancel(BaseEventData eventData) { Hide(); }

        public void Show()
        {
            if (!IsActive() || !IsInteractable() || m_Dropdown != null)
                return;
            if (!validTemplate)
            {
                SetupTemplate();
                if (!validTemplate)
                    return;
            }

            List<Canvas> list = ListPool<Canvas>.Get();
            gameObject.GetComponentsInParent(false, list);
            if (list.Count == 0)
            {
                ListPool<Canvas>.Release(list);
                return;
            }
            Canvas rootCanvas = list[0];
            ListPool<Canvas>.Release(list);

            m_Template.gameObject.SetActive(true);
            m_Dropdown = CreateDropdownList(m_Template.gameObject);
            m_Dropdown.name = UITexts.DropdownListName;
            m_Dropdown.SetActive(true);
            RectTransform dropdownRectTransform = (RectTransform)m_Dropdown.transform;
            dropdownRectTransform.SetParent(m_Template.transform.parent, false);

            DropdownItem itemTemplate = m_Dropdown.GetComponentInChildren<DropdownItem>();
            GameObject content = itemTemplate.rectTransform.parent.gameObject;
            RectTransform contentRectTransform = (RectTransform)content.transform;
            itemTemplate.rectTransform.gameObject.SetActive(true);

            Rect dropdownContentRect = contentRectTransform.rect;
            Rect itemTemplateRect = itemTemplate.rectTransform.rect;
            Vector2 offsetMin = itemTemplateRect.min - dropdownContentRect.min + (Vector2)itemTemplate.rectTransform.localPosition;
            Vector2 offsetMax = itemTemplateRect.max - dropdownContentRect.max + (Vector2)itemTemplate.rectTransform.localPosition;
            Vector2 itemSize = itemTemplateRect.size;

            m_Items.Clear();
            Toggle prev = null;
            for (int i = 0; i < options.Count; ++i)
            {
                OptionData data = options[i];
                DropdownItem item = AddItem(data, value == i, itemTemplate, m_Items);
                if (item == null)
                    continue;

                item.toggle.isOn = value == i;
                Toggle itemToggle = item.toggle;
                item.toggle.onValueChanged.AddListener(x => OnSelectItem(itemToggle));
                if (item.toggle.isOn)
                    item.toggle.Select();

                if (prev != null)
                {
                    Navigation prevNav = prev.navigation;
                    Navigation toggleNav = item.toggle.navigation;
                    prevNav.mode = Navigation.Mode.Explicit;
                    toggleNav.mode = Navigation.Mode.Explicit;
                    prevNav.selectOnDown = item.toggle;
                    prevNav.selectOnRight = item.toggle;
                    toggleNav.selectOnLeft = prev;
                    toggleNav.selectOnUp = prev;
                    prev.navigation = prevNav;
                    item.toggle.navigation = toggleNav;
                }
                prev = item.toggle;
            }

            Vector2 sizeDelta = contentRectTransform.sizeDelta;
            sizeDelta.y = itemSize.y * m_Items.Count + offsetMin.y - offsetMax.y;
            contentRectTransform.sizeDelta = sizeDelta;

            float extraSpace = dropdownRectTransform.rect.height - contentRectTransform.rect.height;
            if (extraSpace > 0)
                dropdownRectTransform.sizeDelta = new Vector2(dropdownRectTransform.sizeDelta.x, dropdownRectTransform.sizeDelta.y - extraSpace);

            // A list that would leave the canvas (usually off its bottom)
            // opens the other way, above the dropdown.
            Vector3[] corners = new Vector3[4];
            dropdownRectTransform.GetWorldCorners(corners);
            RectTransform rootCanvasRectTransform = (RectTransform)rootCanvas.transform;
            Rect rootCanvasRect = rootCanvasRectTransform.rect;
            for (int i = 0; i < 4; i++)
            {
                Vector3 corner = rootCanvasRectTransform.InverseTransformPoint(corners[i]);
                if (!rootCanvasRect.Contains(corner))
                {
                    RectTransformUtility.FlipLayoutOnAxis(dropdownRectTransform, 0, false, false);
                    RectTransformUtility.FlipLayoutOnAxis(dropdownRectTransform, 1, false, false);
                    break;
                }
            }

            for (int i = 0; i < m_Items.Count; i++)
            {
                RectTransform itemRect = m_Items[i].rectTransform;
                itemRect.anchorMin = new Vector2(itemRect.anchorMin.x, 0);
                itemRect.anchorMax = new Vector2(itemRect.anchorMax.x, 0);
                itemRect.anchoredPosition = new Vector2(itemRect.anchoredPosition.x,
                                                        offsetMin.y + itemSize.y * (m_Items.Count - 1 - i) + itemSize.y * itemRect.pivot.y);
                itemRect.sizeDelta = new Vector2(itemRect.sizeDelta.x, itemSize.y);
            }

            AlphaFadeList(kFadeSeconds, 0f, 1f);
            m_Template.gameObject.SetActive(false);
            itemTemplate.gameObject.SetActive(false);
            m_Blocker = CreateBlocker(rootCanvas);
        }

        // A transparent full-canvas button sorted just below the list: a
        // click anywhere outside the list hides it.
        protected virtual GameObject CreateBlocker(Canvas rootCanvas)
        {
            GameObject blocker = new GameObject(UITexts.DropdownBlockerName);
            RectTransform blockerRect = blocker.AddComponent<RectTransform>();
            blockerRect.SetParent(rootCanvas.transform, false);
            blockerRect.anchorMin = Vector3.zero;
            blockerRect.anchorMax = Vector3.one;
            blockerRect.sizeDelta = Vector2.zero;

            Canvas blockerCanvas = blocker.AddComponent<Canvas>();
            blockerCanvas.overrideSorting = true;
            Canvas dropdownCanvas = m_Dropdown.GetComponent<Canvas>();
            blockerCanvas.sortingLayerID = dropdownCanvas.sortingLayerID;
            blockerCanvas.sortingOrder = dropdownCanvas.sortingOrder - 1;

            blocker.AddComponent<GraphicRaycaster>();
            Image blockerImage = blocker.AddComponent<Image>();
            blockerImage.color = Color.clear;
            Button blockerButton = blocker.AddComponent<Button>();
            blockerButton.onClick.AddListener(Hide);
            return blocker;
        }

        protected virtual void DestroyBlocker(GameObject blocker) { Destroy(blocker); }

        protected virtual GameObject CreateDropdownList(GameObject template) { return (GameObject)Instantiate(template); }

        protected virtual void DestroyDropdownList(GameObject dropdownList) { Destroy(dropdownList); }

        protected virtual DropdownItem CreateItem(DropdownItem itemTemplate)
        {
            return ((GameObject)Instantiate(itemTemplate.gameObject)).GetComponent<DropdownItem>();
        }

        // Items go with the list object.
        protected virtual void DestroyItem(DropdownItem item) { }

        // A clone of the item template beside it, named by its index (and
        // the option's text), showing the option, switched off.
        DropdownItem AddItem(OptionData data, bool selected, DropdownItem itemTemplate, List<DropdownItem> items)
        {
            DropdownItem item = CreateItem(itemTemplate);
            if (item == null)
                return null;
            item.rectTransform.SetParent(itemTemplate.rectTransform.parent, false);
            item.gameObject.SetActive(true);
            item.gameObject.name = UITexts.DropdownItemNamePrefix + items.Count +
                                   (data.text != null ? UITexts.DropdownItemNameSeparator + data.text : "");
            if (item.toggle != null)
                item.toggle.isOn = false;
            if (item.text)
                item.text.text = data.text;
            if (item.image)
            {
                item.image.sprite = data.image;
                item.image.enabled = item.image.sprite != null;
            }
            items.Add(item);
            return item;
        }

        void AlphaFadeList(float duration, float alpha)
        {
            CanvasGroup group = m_Dropdown.GetComponent<CanvasGroup>();
            AlphaFadeList(duration, group.alpha, alpha);
        }

        void AlphaFadeList(float duration, float start, float end)
        {
            if (end.Equals(start))
                return;
            FloatTween tween = new FloatTween { duration = duration, startValue = start, targetValue = end };
            tween.AddOnChangedCallback(SetAlpha);
            tween.ignoreTimeScale = true;
            m_AlphaTweenRunner.StartTween(tween);
        }

        void SetAlpha(float alpha)
        {
            if (!m_Dropdown)
                return;
            CanvasGroup group = m_Dropdown.GetComponent<CanvasGroup>();
            group.alpha = alpha;
        }

        // The blocker goes at once; the list fades out and is destroyed
        // after the fade. The dropdown takes the selection back.
        public void Hide()
        {
            if (m_Dropdown != null)
            {
                AlphaFadeList(kFadeSeconds, 0f);
                if (IsActive())
                    StartCoroutine(DelayedDestroyDropdownList(kFadeSeconds));
            }
            if (m_Blocker != null)
                DestroyBlocker(m_Blocker);
            m_Blocker = null;
            Select();
        }

        // Waits in unscaled time, so a paused game (time scale 0) still
        // closes the list. Only the list it was started for goes: after a
        // quicker destruction and a new Show, the new list stays.
        IEnumerator DelayedDestroyDropdownList(float delay)
        {
            GameObject list = m_Dropdown;
            float elapsed = 0f;
            while (elapsed < delay)
            {
                elapsed += Time.unscaledDeltaTime;
                yield return null;
            }
            if (m_Dropdown == list)
                DestroyListNow();
        }

        void DestroyListNow()
        {
            for (int i = 0; i < m_Items.Count; i++)
            {
                if (m_Items[i] != null)
                    DestroyItem(m_Items[i]);
            }
            m_Items.Clear();
            if (m_Dropdown != null)
                DestroyDropdownList(m_Dropdown);
            m_Dropdown = null;
            if (m_Blocker != null)
                DestroyBlocker(m_Blocker);
            m_Blocker = null;
        }

        // Choosing an item, also the one already on (which a click switches
        // off): its index among the content's children, less the inactive
        // item template at 0, becomes the value, and the list closes.
        void OnSelectItem(Toggle toggle)
        {
            if (!toggle.isOn)
                toggle.isOn = true;

            int selectedIndex = -1;
            Transform tr = toggle.transform;
            Transform parent = tr.parent;
            for (int i = 0; i < parent.childCount; i++)
            {
                if (parent.GetChild(i) == tr)
                {
                    selectedIndex = i - 1;
                    break;
                }
            }
            if (selectedIndex < 0)
                return;
            value = selectedIndex;
            Hide();
        }
    }
}
