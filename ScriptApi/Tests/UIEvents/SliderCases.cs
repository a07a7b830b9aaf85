using System.Collections.Generic;
using System.Reflection;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // The slider: clamping and whole numbers, its range setters, the fill
    // and handle it drives, presses, drags and keys, and values that are
    // not finite.
    // A slider an animation writes directly.
    public class AnimatedSlider : Slider
    {
        public void Animate(float storedValue)
        {
            m_Value = storedValue;
            OnDidApplyAnimationProperties();
        }
    }

    public static class SliderCases
    {
        sealed class Rig
        {
            public Slider slider;
            public RectTransform fillArea, fill, handleArea, handle;
            public readonly List<float> events = new List<float>();

            // A 200 x 20 slider: a fill area and a handle area as large, a
            // 20-wide handle.
            public Rig(string name, float y)
            {
                GameObject root = UIScene.Make(name, 200, 20, null, 0, y);
                root.AddComponent<Image>();
                fillArea = (RectTransform)UIScene.Make(name + "FillArea", 200, 20, root.transform).transform;
                fill = (RectTransform)UIScene.Make(name + "Fill", 0, 0, fillArea).transform;
                fill.gameObject.AddComponent<Image>();
                handleArea = (RectTransform)UIScene.Make(name + "HandleArea", 200, 20, root.transform).transform;
                handle = (RectTransform)UIScene.Make(name + "Handle", 20, 0, handleArea).transform;
                handle.gameObject.AddComponent<Image>();
                slider = root.AddComponent<Slider>();
                slider.fillRect = fill;
                slider.handleRect = handle;
                slider.onValueChanged.AddListener(v => events.Add(v));
            }

            public string Events()
            {
                string text = string.Join(" ", events.ConvertAll(v => v.ToString()).ToArray());
                events.Clear();
                return text;
            }

            // A left-button pointer at x from the handle area's left edge, on its middle line.
            public PointerEventData Pointer(float x)
            {
                Vector3[] corners = new Vector3[4];
                handleArea.GetWorldCorners(corners);
                return new PointerEventData(EventSystem.current)
                {
                    button = PointerEventData.InputButton.Left,
                    position = new Vector2(corners[0].x + x, corners[0].y + 10)
                };
            }

            public string Anchors(RectTransform rect) { return UIScene.V(rect.anchorMin) + "-" + UIScene.V(rect.anchorMax); }
        }

        static AxisEventData Key(MoveDirection direction)
        {
            return new AxisEventData(EventSystem.current) { moveDir = direction };
        }

        static void Values(CaseTable t)
        {
            Rig rig = new Rig("Whole", 60);
            rig.slider.maxValue = 10;
            rig.slider.wholeNumbers = true;
            rig.Events();
            rig.slider.value = 2.5f;
            t.Same(rig.slider.value, 2f, "whole numbers 0..10: 2.5 stores 2");
            rig.slider.value = 3.5f;
            t.Same(rig.slider.value, 4f, "and 3.5 stores 4 (halves to even)");
            rig.slider.OnMove(Key(MoveDirection.Right));
            t.Same(rig.slider.value + " / " + rig.Events(), "5 / 2 4 5", "a step of 1 to the right; each change raised");
            rig.slider.value = 12;
            t.Same(rig.slider.value, 10f, "above the maximum: the maximum");

            rig.slider.value = 4;
            rig.Events();
            rig.slider.minValue = 6;
            t.Same(rig.slider.value + " / " + rig.Events(), "6 / 6", "raising the minimum above the value clamps it, with one event");
            t.Same(rig.Anchors(rig.fill), "0,0-0,1", "at the minimum the fill is empty");

            rig.slider.maxValue = 6;
            t.Same(rig.slider.normalizedValue, 0f, "minimum = maximum: normalised 0");
            t.Same(rig.Anchors(rig.fill), "0,0-0,1", "and the fill shows empty");
        }

        static void NonFinite(CaseTable t)
        {
            Rig rig = new Rig("Finite", 90);
            rig.slider.value = 0.5f;
            rig.Events();
            rig.slider.value = float.NaN;
            rig.slider.Set(float.PositiveInfinity, true);
            rig.slider.normalizedValue = float.NaN;
            rig.slider.minValue = float.NegativeInfinity;
            rig.slider.maxValue = float.NaN;
            t.Same(rig.slider.value + " " + rig.slider.minValue + " " + rig.slider.maxValue + " / " + rig.Events(), "0.5 0 1 / ",
                   "NaN and infinite values are ignored: nothing stored, nothing raised");
            rig.slider.value = float.NaN;
            rig.slider.value = 0.5f;
            t.Same(rig.Events(), "", "and a later set of the same value raises nothing either");
        }

        static void Pointer(CaseTable t)
        {
            Rig rig = new Rig("Pointer", -30);
            rig.slider.value = 0;
            rig.Events();
            rig.slider.OnPointerDown(rig.Pointer(150));
            t.Same(rig.slider.value + " / " + rig.Events(), "0.75 / 0.75", "a press outside the handle jumps the value to the press");
            rig.slider.OnPointerUp(rig.Pointer(150));
            t.Same(rig.Anchors(rig.fill) + " " + rig.Anchors(rig.handle), "0,0-0.75,1 0.75,0-0.75,1", "the fill and the handle follow");

            rig.slider.value = 0.5f;
            rig.Events();
            PointerEventData grab = rig.Pointer(105);
            rig.slider.OnPointerDown(grab);
            t.Same(rig.slider.value, 0.5f, "a press on the handle (5 right of its centre) keeps the value");
            grab.position = rig.Pointer(155).position;
            rig.slider.OnDrag(grab);
            t.Same(rig.slider.value, 0.75f, "dragged by 50: the grab point stays under the pointer");
            rig.slider.OnPointerUp(grab);

            PointerEventData right = rig.Pointer(20);
            right.button = PointerEventData.InputButton.Right;
            rig.slider.OnPointerDown(right);
            rig.slider.OnDrag(right);
            t.Same(rig.slider.value, 0.75f, "the right button neither presses nor drags");
            rig.slider.interactable = false;
            rig.slider.OnPointerDown(rig.Pointer(20));
            t.Same(rig.slider.value, 0.75f, "nor does a press on a slider that is not interactable");
            rig.slider.interactable = true;

            PointerEventData potential = rig.Pointer(20);
            rig.slider.OnPotentialDrag(potential);
            t.That(!potential.useDragThreshold, "dragging starts at once, without the threshold");
        }

        static void Directions(CaseTable t)
        {
            Rig rig = new Rig("Reversed", -60);
            rig.slider.direction = Slider.Direction.RightToLeft;
            rig.slider.value = 0.25f;
            t.Same(rig.Anchors(rig.fill), "0.75,0-1,1", "right to left: the fill grows from the right");
            rig.slider.OnMove(Key(MoveDirection.Right));
            t.Same(rig.slider.value, 0.15f, "and the right key lowers the value by a tenth of the range");
            rig.slider.OnMove(Key(MoveDirection.Left));
            t.Same(rig.slider.value, 0.25f, "the left key raises it");
            rig.slider.OnPointerDown(rig.Pointer(150));
            t.Same(rig.slider.value, 0.25f, "a press three quarters along from the left means 0.25");
            t.That(rig.slider.FindSelectableOnLeft() == null && rig.slider.FindSelectableOnRight() == null,
                   "automatic navigation leaves the slider's own axis to its keys");

            rig.slider.direction = Slider.Direction.BottomToTop;
            t.Same(rig.Anchors(rig.fill), "0,0-1,0.25", "bottom to top: the fill grows upwards");
        }

        static void Layouts(CaseTable t)
        {
            Rig rig = new Rig("Layout", 150);
            RectTransform rect = (RectTransform)rig.slider.transform;
            rect.pivot = new Vector2(0, 0.5f);
            rig.slider.SetDirection(Slider.Direction.RightToLeft, false);
            t.Same(UIScene.V(rect.pivot), "0,0.5", "a direction alone leaves the rect's layout");
            rig.slider.SetDirection(Slider.Direction.LeftToRight, false);
            rig.slider.SetDirection(Slider.Direction.RightToLeft, true);
            t.Same(UIScene.V(rect.pivot), "1,0.5", "with the rect layouts, a reversal flips it on the axis");
            rig.slider.SetDirection(Slider.Direction.TopToBottom, true);
            t.Same(UIScene.V(rect.sizeDelta), "20,200", "and a change of axis swaps its axes");
        }

        static void Animated(CaseTable t)
        {
            GameObject root = UIScene.Make("Animated", 200, 20, null, 0, 180);
            RectTransform area = (RectTransform)UIScene.Make("AnimatedArea", 200, 20, root.transform).transform;
            RectTransform fill = (RectTransform)UIScene.Make("AnimatedFill", 0, 0, area).transform;
            AnimatedSlider slider = root.AddComponent<AnimatedSlider>();
            slider.fillRect = fill;
            slider.value = 0.5f;
            List<float> raised = new List<float>();
            slider.onValueChanged.AddListener(v => raised.Add(v));
            slider.Animate(1.5f);
            t.Same(slider.value + " " + UIScene.V(fill.anchorMax) + " / " + string.Join(" ", raised.ConvertAll(v => v.ToString()).ToArray()),
                   "1 1,1 / 1", "an animated value is clamped, shown, and raised once the shown value moves");
            raised.Clear();
            slider.Animate(1f);
            t.Same(raised.Count, 0, "an animation that changes nothing shown raises nothing");

            // An animation that turns the interactable flag off shows the
            // disabled look, as on any other control.
            Image background = UIScene.Make("AnimatedLook", 200, 20, null, 0, 150).AddComponent<Image>();
            AnimatedSlider looked = background.gameObject.AddComponent<AnimatedSlider>();
            Frames.Tick(6);
            typeof(Selectable).GetField("m_Interactable", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(looked, false);
            looked.Animate(0f);
            Frames.Tick(6);
            t.Same(background.canvasRenderer.GetColor().ToString(), looked.colors.disabledColor.ToString(),
                   "an animated interactable flag shows the disabled colour");
        }

        static void FilledFill(CaseTable t)
        {
            Rig rig = new Rig("FilledFill", -90);
            Image image = rig.fill.GetComponent<Image>();
            image.type = Image.ImageType.Filled;
            rig.slider.fillRect = null;
            rig.slider.fillRect = rig.fill;
            rig.slider.value = 0.4f;
            t.Same(image.fillAmount + " " + rig.Anchors(rig.fill), "0.4 0,0-1,1", "a filled image as fill: its amount changes, its anchors stay full");
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                UIScene.Events<TouchProbe>("Events");
                Frames.Tick(1);
                Values(t);
                NonFinite(t);
                Pointer(t);
                Directions(t);
                Layouts(t);
                Animated(t);
                FilledFill(t);
            });
        }
    }
}
