using System.Linq;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // The default controls factory: the rect values of the controls, the
    // sprites it is given, parents and layers, the dropdown's template and
    // the vertical scrollbars' turn.
    public static class DefaultControlsCases
    {
        static RectTransform Rect(GameObject root, string path) { return (RectTransform)(path == "" ? root.transform : root.transform.Find(path)); }

        static string Layout(RectTransform r)
        {
            return UIScene.V(r.anchorMin) + " " + UIScene.V(r.anchorMax) + " " + UIScene.V(r.anchoredPosition) + " " + UIScene.V(r.sizeDelta) + " " +
                   UIScene.V(r.pivot);
        }

        static void Rects(CaseTable t, DefaultControls.Resources resources)
        {
            var cases = new[]
            {
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreatePanel, path = "",
                      layout = "0,0 1,1 0,0 0,0 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateButton, path = "Text",
                      layout = "0,0 1,1 0,0 0,0 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateText, path = "",
                      layout = "0.5,0.5 0.5,0.5 0,0 160,30 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateImage, path = "",
                      layout = "0.5,0.5 0.5,0.5 0,0 100,100 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateRawImage, path = "",
                      layout = "0.5,0.5 0.5,0.5 0,0 100,100 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateSlider, path = "Fill Area",
                      layout = "0,0.25 1,0.75 -5,0 -20,0 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateSlider, path = "Handle Slide Area",
                      layout = "0,0 1,1 0,0 -20,0 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateScrollbar, path = "Sliding Area",
                      layout = "0,0 1,1 0,0 -20,-20 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateToggle, path = "Background",
                      layout = "0,1 0,1 10,-10 20,20 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateToggle, path = "Label",
                      layout = "0,0 1,1 9,-0.5 -28,-3 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateInputField, path = "Placeholder",
                      layout = "0,0 1,1 0,-0.5 -20,-13 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateScrollView, path = "",
                      layout = "0.5,0.5 0.5,0.5 0,0 200,200 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateScrollView, path = "Viewport/Content",
                      layout = "0,1 1,1 0,0 0,300 0,1" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateScrollView, path = "Scrollbar Horizontal",
                      layout = "0,0 1,0 0,0 0,20 0,0" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateScrollView, path = "Scrollbar Vertical",
                      layout = "1,0 1,1 0,0 20,0 1,1" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateDropdown, path = "Label",
                      layout = "0,0 1,1 -7.5,-0.5 -35,-13 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateDropdown, path = "Template",
                      layout = "0,0 1,0 0,2 0,150 0.5,1" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateDropdown, path = "Template/Viewport/Content/Item",
                      layout = "0,0.5 1,0.5 0,0 0,20 0.5,0.5" },
                new { make = (System.Func<DefaultControls.Resources, GameObject>)DefaultControls.CreateDropdown, path = "Template/Scrollbar",
                      layout = "1,0 1,1 0,0 20,0 1,1" },
            };
            foreach (var c in cases)
            {
                GameObject root = c.make(resources);
                RectTransform rect = Rect(root, c.path);
                t.Same(rect != null ? Layout(rect) : "missing", c.layout, root.name + " " + c.path);
                UIScene.Destroy(root);
            }
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Sprite standard = UIScene.assets.pressed, other = UIScene.assets.disabled;
                DefaultControls.Resources resources = new DefaultControls.Resources
                {
                    standard = standard, background = other, inputField = other, knob = other, checkmark = other, dropdown = other, mask = other
                };
                Rects(t, resources);

                GameObject button = DefaultControls.CreateButton(resources);
                t.That(button.transform.parent == null, "a control's root comes without a parent");
                Image buttonImage = button.GetComponent<Image>();
                t.That(buttonImage.sprite == standard && buttonImage.type == Image.ImageType.Sliced, "the button shows the standard sprite, sliced");
                Text label = button.GetComponentInChildren<Text>();
                t.Same(label.text + " " + label.alignment + " " + label.color.r.ToString("0.000"), "Button MiddleCenter 0.196",
                       "its label shows the button's name, centred, in the text grey");

                GameObject bare = DefaultControls.CreateToggle(new DefaultControls.Resources());
                t.That(bare.GetComponentsInChildren<Image>().All(x => x.sprite == null), "null sprites leave the images without sprites");
                t.That(bare.GetComponent<Toggle>().isOn, "and the toggle is still made on");

                GameObject slider = DefaultControls.CreateSlider(resources);
                t.That(slider.GetComponent<Slider>().targetGraphic == slider.transform.Find("Handle Slide Area/Handle").GetComponent<Image>(),
                       "the slider's target graphic is its handle's image");
                GameObject scrollView = DefaultControls.CreateScrollView(resources);
                t.That(scrollView.GetComponentsInChildren<Transform>(true).All(x => x.gameObject.layer == scrollView.layer),
                       "every child takes the layer of its parent");

                GameObject dropdownRoot = DefaultControls.CreateDropdown(resources);
                Dropdown dropdown = dropdownRoot.GetComponent<Dropdown>();
                t.That(!dropdown.template.gameObject.activeSelf, "the dropdown's template ends inactive");
                t.Same(dropdown.captionText.text + " / " + dropdown.itemText.text + " / " + dropdown.options.Count, "Option A / Option A / 3",
                       "its caption and item label show the first of three options");
                t.That(dropdown.template.GetComponentsInChildren<Toggle>(true)[0].isOn, "its item toggle is on");
                t.That(dropdown.targetGraphic == dropdownRoot.GetComponent<Image>(), "its target graphic is the root image");

                Scrollbar vertical = scrollView.transform.Find("Scrollbar Vertical").GetComponent<Scrollbar>();
                t.Same(vertical.direction, Scrollbar.Direction.BottomToTop, "the scroll view's vertical scrollbar runs bottom to top");
                UIScene.Destroy(button, bare, slider, scrollView, dropdownRoot);
            });
        }
    }
}
