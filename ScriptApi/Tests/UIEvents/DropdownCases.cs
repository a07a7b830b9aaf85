using System.Collections.Generic;
using System.Linq;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // Dropdowns: the value and its clamping, the caption, the template's
    // checks and preparation, and the pop-up list: its items, navigation,
    // placement, fades, blocker and delayed destruction, all in paused game
    // time (the case data's time scale is 0).
    public static class DropdownCases
    {
        static readonly List<int> s_Raised = new List<int>();

        static string Raised()
        {
            string text = string.Join(" ", s_Raised.Select(x => x.ToString()).ToArray());
            s_Raised.Clear();
            return text;
        }

        static Dropdown Plain(string name, params string[] texts)
        {
            GameObject gameObject = UIScene.Make(name, 160, 30, null, 0, 200);
            Dropdown dropdown = gameObject.AddComponent<Dropdown>();
            dropdown.captionText = UIScene.Make(name + " Caption", 160, 30, gameObject.transform).AddComponent<Text>();
            foreach (string text in texts)
                dropdown.options.Add(new Dropdown.OptionData(text));
            dropdown.onValueChanged.AddListener(v => s_Raised.Add(v));
            return dropdown;
        }

        // A factory dropdown under the canvas, its centre y pixels from the canvas's centre.
        static Dropdown Factory(string name, float y, int value)
        {
            GameObject root = DefaultControls.CreateDropdown(new DefaultControls.Resources());
            root.name = name;
            RectTransform rect = (RectTransform)root.transform;
            rect.SetParent(UIScene.canvas.transform, false);
            rect.anchoredPosition = new Vector2(0, y);
            Dropdown dropdown = root.GetComponent<Dropdown>();
            dropdown.value = value;
            dropdown.onValueChanged.AddListener(v => s_Raised.Add(v));
            s_Raised.Clear();
            return dropdown;
        }

        static Transform List(Dropdown dropdown) { return dropdown.transform.Find("Dropdown List"); }

        static List<Toggle> Items(Transform list)
        {
            return list.GetComponentsInChildren<Toggle>().Where(x => x.name.StartsWith("Item ")).ToList();
        }

        static void Tap(Vector3 at)
        {
            HostEvents.Touch(0, "began", at.x, at.y);
            HostEvents.Touch(0, "ended", at.x, at.y);
            Frames.Tick(2);
        }

        static void Values(CaseTable t)
        {
            Dropdown dropdown = Plain("Values", "A", "B", "C");
            dropdown.value = 1;
            Raised();
            dropdown.value = 1;
            t.Same(dropdown.value + " / " + Raised(), "1 / ", "three options at 1: setting 1 does nothing");
            dropdown.value = 7;
            t.Same(dropdown.value + " / " + Raised() + " / " + dropdown.captionText.text, "2 / 2 / C", "setting 7 clamps to 2, raises 2 and shows C");
            dropdown.value = 7;
            t.Same(dropdown.value + " / " + Raised(), "2 / 2", "setting 7 again raises 2 again: the unclamped value is compared");
            dropdown.value = 2;
            t.Same(Raised(), "", "setting 2 then does nothing");

            Dropdown empty = Plain("Empty");
            empty.captionText.text = "kept";
            empty.value = 3;
            empty.RefreshShownValue();
            t.Same(empty.value + " / " + Raised() + " / " + empty.captionText.text, "0 /  / kept", "without options nothing changes, the caption neither");

            Dropdown nullText = Plain("NullText", "A");
            nullText.options.Add(new Dropdown.OptionData((string)null));
            nullText.value = 1;
            t.Same("[" + nullText.captionText.text + "]", "[]", "an option whose text is null shows an empty caption");
            UIScene.Destroy(dropdown.gameObject, empty.gameObject, nullText.gameObject);
        }

        static void Templates(CaseTable t)
        {
            Dropdown noTemplate = Plain("NoTemplate", "A");
            EngineLog.Clear();
            noTemplate.Show();
            t.That(EngineLog.Text().Contains("The dropdown template is not assigned."), "no template: an error: " + EngineLog.Text());

            Dropdown selfToggle = Plain("SelfToggle", "A");
            GameObject template = UIScene.Make("SelfTemplate", 160, 100, selfToggle.transform);
            template.AddComponent<Toggle>();
            selfToggle.template = (RectTransform)template.transform;
            EngineLog.Clear();
            selfToggle.Show();
            string log = EngineLog.Text();
            t.That(log.Contains("The template must have a child GameObject with a Toggle component serving as the item."),
                   "a template whose only toggle is on itself fails with the first message: " + log);
            t.That(!template.activeSelf && List(selfToggle) == null, "the template ends inactive and no list opens");

            Dropdown outside = Plain("Outside", "A");
            GameObject other = UIScene.Make("OutsideTemplate", 160, 100, outside.transform);
            UIScene.Make("OutsideItem", 160, 20, other.transform).AddComponent<Toggle>();
            outside.template = (RectTransform)other.transform;
            outside.itemText = UIScene.Make("Stray", 10, 10, other.transform).AddComponent<Text>();
            EngineLog.Clear();
            outside.Show();
            t.That(EngineLog.Text().Contains("The Item Text must be on the item GameObject or children of it."), "an item text outside the item: " + EngineLog.Text());

            Dropdown prepared = Factory("Prepared", 150, 0);
            prepared.Show();
            Canvas canvas = prepared.template.GetComponent<Canvas>();
            t.That(canvas != null && canvas.overrideSorting && canvas.sortingOrder == 30000, "a prepared template: an override-sorting canvas at 30000");
            t.That(prepared.template.GetComponent<GraphicRaycaster>() != null && prepared.template.GetComponent<CanvasGroup>() != null,
                   "with a graphic raycaster and a canvas group");
            t.That(!prepared.template.gameObject.activeSelf, "and inactive");
            prepared.Hide();
            Frames.Tick(10);
            UIScene.Destroy(noTemplate.gameObject, selfToggle.gameObject, outside.gameObject, prepared.gameObject);
        }

        static void Lists(CaseTable t)
        {
            Dropdown dropdown = Factory("Listed", 150, 2);
            GameObject behind = UIScene.Make("Behind", 100, 40, null, 0, 100);
            behind.AddComponent<Image>();
            behind.AddComponent<PressRecorder>();
            behind.transform.SetAsFirstSibling();
            dropdown.Show();
            Transform list = List(dropdown);
            t.That(list != null, "Show opens a list beside the template");
            List<Toggle> items = Items(list);
            t.Same(string.Join(" | ", items.Select(x => x.name).ToArray()), "Item 0: Option A | Item 1: Option B | Item 2: Option C",
                   "three items named with their indexes and texts");
            t.Same(string.Join("", items.Select(x => x.isOn ? "1" : "0").ToArray()), "001", "only the chosen one is on");
            t.That(EventSystem.current.currentSelectedGameObject == items[2].gameObject, "and selected");
            t.That(items[0].navigation.mode == Navigation.Mode.Explicit && items[0].navigation.selectOnDown == items[1] &&
                   items[1].navigation.selectOnUp == items[0], "item 0 navigates down to item 1, and item 1 up to item 0");
            t.That(items[0].transform.position.y > items[1].transform.position.y && items[1].transform.position.y > items[2].transform.position.y,
                   "the first item is highest");
            t.Same(((RectTransform)list).pivot.y, 1f, "a list that fits below the dropdown is not flipped");

            CanvasGroup group = list.GetComponent<CanvasGroup>();
            t.That(group.alpha < 0.2f, "the list fades in from 0 (one step of the tween so far): " + group.alpha);
            Frames.Tick(3);
            t.That(group.alpha > 0.2f && group.alpha < 0.8f, "under way after 0.06 s, with game time paused: " + group.alpha);
            Frames.Tick(5);
            t.Same(group.alpha, 1f, "and whole after 0.15 s of unscaled time");

            Transform blocker = UIScene.canvas.transform.Find("Blocker");
            t.That(blocker != null, "a blocker covers the canvas");
            Canvas blockerCanvas = blocker.GetComponent<Canvas>();
            t.That(blockerCanvas.overrideSorting && blockerCanvas.sortingOrder == 29999, "sorted one below the list: " + blockerCanvas.sortingOrder);
            t.Same(blocker.GetComponent<Image>().color.a, 0f, "and transparent");

            Tap(new Vector3(20, 20, 0));
            t.That(UIScene.canvas.transform.Find("Blocker") == null, "a tap outside the list hits the blocker, which goes at once");
            t.That(List(dropdown) != null, "while the list fades out");
            dropdown.Show();
            t.Same(dropdown.transform.childCount, 4, "Show within 0.15 s of Hide does nothing: no second list");
            Frames.Tick(8);
            t.That(List(dropdown) == null, "0.15 s of unscaled time later the list is gone, with game time paused");
            t.Same(dropdown.value + " / " + Raised(), "2 / ", "the value is unchanged");
            EventRecorder.Take();
            Tap(behind.transform.position);
            t.Same(EventRecorder.Take(), "Behind:Down Behind:Up Behind:Click1", "and no list is left over the UI: a tap there reaches what lies below");

            dropdown.Show();
            list = List(dropdown);
            t.That(list != null, "Show works again");
            Frames.Tick(8);
            Tap(Items(list)[1].transform.position);
            t.Same(dropdown.value + " / " + Raised(), "1 / 1", "a tap on the second item chooses option 1");
            Frames.Tick(8);
            t.That(List(dropdown) == null && UIScene.canvas.transform.Find("Blocker") == null, "and the list closes");

            dropdown.Show();
            dropdown.Hide();
            dropdown.enabled = false;
            Frames.Tick(1);
            t.That(List(dropdown) == null, "disabled during the wait, the list goes at once");
            dropdown.enabled = true;
            dropdown.Show();
            dropdown.enabled = false;
            Frames.Tick(1);
            t.That(List(dropdown) == null && UIScene.canvas.transform.Find("Blocker") == null, "an open list and its blocker go at once on disable");
            dropdown.enabled = true;
            UIScene.Destroy(dropdown.gameObject, behind);
        }

        static void UntitledItem(CaseTable t)
        {
            Dropdown untitled = Factory("Untitled", 150, 0);
            untitled.options.Add(new Dropdown.OptionData((string)null));
            untitled.Show();
            List<Toggle> items = Items(List(untitled));
            t.Same(items.Count > 3 ? items[3].name : "missing", "Item 3", "an option without text: an item named by its index only");
            untitled.Hide();
            Frames.Tick(10);
            UIScene.Destroy(untitled.gameObject);
        }

        static void Flipped(CaseTable t)
        {
            Dropdown low = Factory("Low", -200, 0);
            low.Show();
            RectTransform list = (RectTransform)List(low);
            t.Same(UIScene.V(list.pivot) + " " + UIScene.V(list.anchorMin), "0.5,0 0,1",
                   "a list past the canvas's bottom edge is flipped on both axes: it opens above the dropdown");
            low.Hide();
            Frames.Tick(10);
            UIScene.Destroy(low.gameObject);
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                UIScene.Events<TouchProbe>("Events");
                UIScene.canvas.gameObject.AddComponent<GraphicRaycaster>();
                Frames.Tick(1);
                Values(t);
                Templates(t);
                Lists(t);
                Flipped(t);
                UntitledItem(t);
            });
        }
    }
}
