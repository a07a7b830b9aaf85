using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // The colour block and animation triggers, the selectable's states,
    // transitions, canvas-group walk and navigation, and the button's
    // clicks and submits. Scaled time stands still (the case data's time
    // scale is 0), so every fade here runs on unscaled time.
    public static class SelectableCases
    {
        static string C(Color c) { return c.r.ToString("0.000") + "," + c.g.ToString("0.000") + "," + c.b.ToString("0.000") + "," + c.a.ToString("0.000"); }

        static string Tint(Selectable selectable) { return C(selectable.targetGraphic.canvasRenderer.GetColor()); }

        static T Control<T>(string name, float size = 40, float x = 0, float y = 0, Transform parent = null) where T : Selectable
        {
            GameObject gameObject = UIScene.Make(name, size, size, parent, x, y);
            gameObject.AddComponent<Image>();
            return gameObject.AddComponent<T>();
        }

        static PointerEventData Pointer(PointerEventData.InputButton button = PointerEventData.InputButton.Left)
        {
            return new PointerEventData(EventSystem.current) { button = button };
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                UIScene.Events<TouchProbe>("Events");
                EventSystem system = EventSystem.current;
                UIScene.canvas.gameObject.AddComponent<GraphicRaycaster>();

                // The colour block and the triggers.
                ColorBlock defaults = ColorBlock.defaultColorBlock;
                t.Same(C(defaults.normalColor), "1.000,1.000,1.000,1.000", "the normal colour is white");
                t.Bits(defaults.highlightedColor.r, 245 / 255f, "highlighted: 245 / 255");
                t.Bits(defaults.pressedColor.g, 200 / 255f, "pressed: 200 / 255");
                t.Bits(defaults.disabledColor.a, 128 / 255f, "the disabled colour's alpha is 128 / 255");
                t.That(defaults.highlightedColor.a == 1 && defaults.pressedColor.a == 1, "the others are opaque");
                t.That(defaults.colorMultiplier == 1 && defaults.fadeDuration == 0.1f, "multiplier 1, a fade of 0.1 s");
                AnimationTriggers triggers = new AnimationTriggers();
                t.Same(triggers.normalTrigger + " " + triggers.highlightedTrigger + " " + triggers.pressedTrigger + " " + triggers.disabledTrigger,
                       "Normal Highlighted Pressed Disabled", "the default trigger names");

                GameObject storedObject = UIScene.Child("Canvas", "StoredButton");
                Button stored = storedObject.GetComponent<Button>();
                t.Same(C(stored.colors.highlightedColor), "0.250,0.500,0.750,1.000", "m_SelectedColor loads into highlightedColor");
                t.That(stored.colors.fadeDuration == 0.2f && C(stored.colors.normalColor) == C(Color.white), "with the stored fade, the rest default");
                t.Same(stored.navigation.mode, Navigation.Mode.Vertical, "a navigation stored under its former names");
                t.That(stored.targetGraphic == storedObject.GetComponent<Image>(), "m_HighlightGraphic loads into the target graphic");
                t.Same(stored.animationTriggers.highlightedTrigger, "Glow", "m_SelectedTrigger loads into highlightedTrigger");

                // States from pointer and selection events.
                Button button = Control<Button>("Button", 60);
                Frames.Tick(1);
                t.Same(Tint(button), C(Color.white), "enabling shows the normal colour at once");
                ColorBlock copy = button.colors;
                copy.normalColor = Color.red;
                t.Same(C(button.colors.normalColor), C(Color.white), "a changed copy of the block changes nothing");
                PointerEventData pointer = Pointer(PointerEventData.InputButton.Right);
                button.OnPointerDown(pointer);
                t.Same(button.currentSelectionState, Selectable.SelectionState.Normal, "the right button changes nothing");
                t.That(system.currentSelectedGameObject == null, "and selects nothing");
                pointer = Pointer();
                pointer.pointerPress = button.gameObject;
                button.OnPointerEnter(pointer);
                t.Same(button.currentSelectionState, Selectable.SelectionState.Highlighted, "entered: highlighted");
                Frames.Tick(1);
                t.That(Tint(button) != C(Color.white) && Tint(button) != C(button.colors.highlightedColor), "the tint fades");
                Frames.Tick(5);
                t.Same(Tint(button), C(button.colors.highlightedColor), "and arrives after the fade's 0.1 s");
                button.OnPointerDown(pointer);
                t.Same(button.currentSelectionState, Selectable.SelectionState.Pressed, "down inside: pressed");
                t.That(system.currentSelectedGameObject == button.gameObject, "a left press selects a navigable control");
                button.OnPointerExit(pointer);
                t.Same(button.currentSelectionState, Selectable.SelectionState.Highlighted, "down, then out: highlighted");
                button.OnPointerUp(pointer);
                t.Same(button.currentSelectionState, Selectable.SelectionState.Highlighted, "up, still selected: highlighted");
                system.SetSelectedGameObject(null);
                t.Same(button.currentSelectionState, Selectable.SelectionState.Normal, "deselected and out: normal");

                Frames.Tick(6);
                button.interactable = false;
                t.Same(button.currentSelectionState, Selectable.SelectionState.Normal, "not interactable: the stored state stays");
                Frames.Tick(6);
                t.Same(Tint(button), C(button.colors.disabledColor), "and the disabled colour shows, alpha 128 / 255");
                button.interactable = true;
                Frames.Tick(6);
                t.Same(Tint(button), C(Color.white), "interactable again: the stored state's colour");

                // An equal block does not restart a fade.
                button.OnPointerEnter(pointer);
                Frames.Tick(1);
                string early = Tint(button);
                button.colors = button.colors;
                Frames.Tick(4);
                t.Same(Tint(button), C(button.colors.highlightedColor), "the fade ends on time: an equal block did not restart it (" + early + ")");
                button.OnPointerExit(pointer);

                // The canvas-group walk.
                Selectable shielded = Control<Selectable>("Shielded", 20, 0, 0, GameObject.Find("GroupIgnoring").transform);
                Selectable exposed = Control<Selectable>("Exposed", 20, 0, 0, GameObject.Find("GroupOff").transform);
                t.That(!exposed.IsInteractable(), "added below a forbidding group: not interactable from the start");
                GameObject.Find("GroupOff").GetComponent<CanvasGroup>().alpha = 0.9f;
                t.That(shielded.IsInteractable(), "below a group that ignores its parents, a forbidding group above does not count");
                t.That(!exposed.IsInteractable(), "directly below the forbidding group: not interactable");
                CanvasGroup forbidding = GameObject.Find("GroupOff").GetComponent<CanvasGroup>();
                forbidding.enabled = false;
                // Moved out and back so the walk surely runs again with the group disabled.
                exposed.transform.SetParent(UIScene.canvas.transform, false);
                t.That(exposed.IsInteractable(), "moved out from under it: interactable");
                exposed.transform.SetParent(forbidding.transform, false);
                t.That(!exposed.IsInteractable(), "the forbidding group disabled still forbids: interaction counts groups enabled or not");
                forbidding.enabled = true;
                Selectable paired = Control<Selectable>("Paired", 20, 0, 0, GameObject.Find("GroupPair").transform);
                t.That(!paired.IsInteractable(), "below two groups of one object, the second forbidding: not interactable");
                GameObject pairedObject = GameObject.Find("GroupPair").transform.Find("PairedButton").gameObject;
                pairedObject.SetActive(true);
                Button pairedButton = pairedObject.GetComponent<Button>();
                t.That(!pairedButton.IsInteractable(), "a loaded button below them shown later: not interactable either");
                t.Same(Tint(pairedButton), C(pairedButton.colors.disabledColor), "and drawn in the disabled colour");
                UIScene.Destroy(shielded.gameObject, exposed.gameObject, paired.gameObject);
                // Moved under a forbidding group, and back out, with no group changing meanwhile.
                Button moved = Control<Button>("Moved", 20);
                moved.transform.SetParent(GameObject.Find("GroupOff").transform, false);
                Frames.Tick(4);
                t.That(!moved.IsInteractable(), "moved under the forbidding group: not interactable");
                t.Same(Tint(moved), C(moved.colors.disabledColor), "and drawn in the disabled colour");
                moved.transform.SetParent(UIScene.canvas.transform, false);
                t.That(moved.IsInteractable(), "moved out again: interactable");
                UIScene.Destroy(moved.gameObject);

                // Sprite swaps and animator triggers.
                Button swapper = Control<Button>("Swapper", 40, -120, 200);
                swapper.transition = Selectable.Transition.SpriteSwap;
                SpriteState sprites = new SpriteState { pressedSprite = UIScene.assets.pressed, disabledSprite = UIScene.assets.disabled };
                swapper.spriteState = sprites;
                swapper.OnPointerEnter(Pointer());
                swapper.OnPointerDown(Pointer());
                t.That(swapper.image.overrideSprite == UIScene.assets.pressed, "pressed: the pressed sprite");
                swapper.interactable = false;
                t.That(swapper.image.overrideSprite == UIScene.assets.disabled, "not interactable: the disabled sprite");
                swapper.enabled = false;
                t.That(swapper.image.overrideSprite == null, "disabled: the image's own sprite again");

                Button animated = Control<Button>("Animated", 40, 120, 200);
                animated.transition = Selectable.Transition.Animation;
                Animator animator = animated.gameObject.AddComponent<Animator>();
                AnimatorFixture.TakeCalls();
                animated.OnPointerEnter(Pointer());
                t.Same(AnimatorFixture.TakeCalls(), "", "an animator without a controller gets no triggers");
                AnimatorFixture.GiveController(animator);
                animated.OnPointerDown(Pointer());
                const string resets = "reset Normal\nreset Pressed\nreset Highlighted\nreset Disabled\n";
                t.Same(AnimatorFixture.TakeCalls(), resets + "set Highlighted\n" + resets + "set Pressed\n",
                       "the four triggers reset, then the state's set: the press selects (highlighted), then presses");
                animator.enabled = false;
                animated.OnPointerUp(Pointer());
                t.Same(AnimatorFixture.TakeCalls(), "", "a disabled animator gets none");
                animator.enabled = true;
                animated.animationTriggers.highlightedTrigger = "";
                animated.OnPointerUp(Pointer());
                t.Same(AnimatorFixture.TakeCalls(), "", "nor an empty trigger");
                animated.enabled = false;
                t.Same(AnimatorFixture.TakeCalls(), "reset Normal\nreset Pressed\nreset \nreset Disabled\nset Normal\n",
                       "disabling sets the normal trigger");
                system.SetSelectedGameObject(null);
                UIScene.Destroy(swapper.gameObject, animated.gameObject);

                // Navigation.
                button.enabled = false;
                Selectable from = Control<Selectable>("From", 40, -100, -100);
                Selectable upper = Control<Selectable>("Upper", 40, 0, -80);
                Selectable lower = Control<Selectable>("Lower", 40, 0, -120);
                Selectable beside = Control<Selectable>("Beside", 40, -80, 0);
                t.That(from.FindSelectableOnRight() == upper, "equal scores: the one enabled earlier");
                upper.enabled = false;
                upper.enabled = true;
                t.That(from.FindSelectableOnRight() == lower, "re-enabled, the other is earlier");
                t.That(from.FindSelectableOnLeft() == null, "nothing to the left");
                t.That(from.FindSelectableOnUp() == beside, "above: straight ahead wins");
                lower.interactable = false;
                Navigation none = new Navigation { mode = Navigation.Mode.None };
                upper.navigation = none;
                t.That(from.FindSelectableOnRight() == null, "neither a non-interactable nor a non-navigable candidate is chosen");
                upper.navigation = Navigation.defaultNavigation;
                lower.interactable = true;
                Selectable edge = Control<Selectable>("Edge", 40, 0, 300);
                beside.enabled = false;
                upper.enabled = lower.enabled = false;
                from.transform.localPosition = new Vector3(-100, 300, 0);
                t.That(from.FindSelectableOnRight() == edge, "a candidate straight to the right");
                edge.transform.localPosition = new Vector3(-80, 400, 0);
                t.That(from.FindSelectableOnRight() == null, "one exactly beside the direction (dot 0) is never chosen");
                from.navigation = new Navigation { mode = Navigation.Mode.Horizontal };
                t.That(from.FindSelectableOnUp() == null && from.FindSelectableOnDown() == null, "horizontal: no up or down");
                from.navigation = new Navigation { mode = Navigation.Mode.Explicit, selectOnLeft = lower, selectOnUp = null };
                t.That(from.FindSelectableOnLeft() == lower && from.FindSelectableOnUp() == null,
                       "explicit: the configured neighbour, disabled or null as it is");
                edge.transform.localPosition = new Vector3(-60, 300, 0);
                from.navigation = Navigation.defaultNavigation;
                system.SetSelectedGameObject(from.gameObject);
                AxisEventData move = new AxisEventData(system) { moveDir = MoveDirection.Right };
                ExecuteEvents.Execute(from.gameObject, move, ExecuteEvents.moveHandler);
                t.That(system.currentSelectedGameObject == edge.gameObject, "a move selects the neighbour found");
                system.SetSelectedGameObject(null);
                edge.Select();
                t.That(system.currentSelectedGameObject == edge.gameObject, "Select through the event system");
                system.SetSelectedGameObject(null);
                UIScene.Destroy(from.gameObject, upper.gameObject, lower.gameObject, beside.gameObject, edge.gameObject);
                button.enabled = true;

                // The button's clicks and submits.
                int clicks = 0;
                button.onClick.AddListener(() => ++clicks);
                button.OnPointerClick(Pointer(PointerEventData.InputButton.Right));
                button.OnPointerClick(Pointer(PointerEventData.InputButton.Middle));
                t.Same(clicks, 0, "right and middle clicks raise nothing");
                button.OnPointerClick(Pointer());
                t.Same(clicks, 1, "a left click raises onClick");
                button.interactable = false;
                button.OnPointerClick(Pointer());
                button.OnSubmit(new BaseEventData(system));
                t.Same(clicks, 1, "a non-interactable button raises nothing");
                button.interactable = true;
                Frames.Tick(8);

                button.OnSubmit(new BaseEventData(system));
                t.Same(clicks, 2, "a submit raises onClick once");
                bool pressedSeen = false;
                for (int frame = 0; frame < 6; frame++)
                {
                    Frames.Tick(1);
                    pressedSeen |= Tint(button) == C(button.colors.pressedColor);
                }
                t.That(pressedSeen, "and shows the pressed colour");
                Frames.Tick(8);
                t.Same(Tint(button), C(Color.white), "then the button's own state after the fade, in unscaled time");

                ColorBlock quick = button.colors;
                quick.fadeDuration = 0;
                button.colors = quick;
                button.OnSubmit(new BaseEventData(system));
                t.Same(Tint(button), C(Color.white), "with no fade the pressed look is gone within the call");
                button.colors = ColorBlock.defaultColorBlock;

                button.onClick.AddListener(() => button.interactable = false);
                button.OnSubmit(new BaseEventData(system));
                bool pressedAfter = false;
                for (int frame = 0; frame < 12; frame++)
                {
                    Frames.Tick(1);
                    pressedAfter |= Tint(button) == C(button.colors.pressedColor);
                }
                t.That(!pressedAfter, "a listener that makes the button non-interactable stops the pressed look");
                t.Same(Tint(button), C(button.colors.disabledColor), "which shows the disabled colour");
                UIScene.Destroy(button.gameObject);

                // Two fingers on two buttons.
                Button first = Control<Button>("First", 60, -80, 0);
                Button second = Control<Button>("Second", 60, 80, 0);
                var clicked = new List<string>();
                first.onClick.AddListener(() => clicked.Add("first"));
                second.onClick.AddListener(() => clicked.Add("second"));
                Frames.Tick(2);
                HostEvents.Touch(0, "began", 80, 240);
                HostEvents.Touch(1, "began", 240, 240);
                Frames.Tick(1);
                HostEvents.Touch(0, "ended", 80, 240);
                HostEvents.Touch(1, "ended", 240, 240);
                Frames.Tick(1);
                t.Same(string.Join(" ", clicked.ToArray()), "first second", "two fingers on two buttons both click");
            });
        }
    }
}
