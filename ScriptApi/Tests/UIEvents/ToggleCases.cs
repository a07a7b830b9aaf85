using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // Toggles alone and in groups: clicks and submits, groups that allow
    // switching off or not, moving between groups, disabled members, and
    // the check mark's fade.
    // A toggle an animation writes: its check mark's alpha.
    public class AnimatedToggle : Toggle
    {
        public void Animated() { OnDidApplyAnimationProperties(); }
    }

    public static class ToggleCases
    {
        static readonly List<string> s_Events = new List<string>();

        static string TakeEvents()
        {
            string text = string.Join(" ", s_Events.ToArray());
            s_Events.Clear();
            return text;
        }

        static Toggle MakeToggle(string name, ToggleGroup group = null, float x = 0)
        {
            GameObject gameObject = UIScene.Make(name, 20, 20, null, x, 0);
            gameObject.AddComponent<Image>();
            Toggle toggle = gameObject.AddComponent<Toggle>();
            GameObject check = UIScene.Make(name + "Check", 10, 10, gameObject.transform);
            toggle.graphic = check.AddComponent<Image>();
            toggle.toggleTransition = Toggle.ToggleTransition.None;
            toggle.onValueChanged.AddListener(on => s_Events.Add(name + " " + (on ? "on" : "off")));
            if (group != null)
                toggle.group = group;
            return toggle;
        }

        static ToggleGroup MakeGroup(string name, bool allowSwitchOff)
        {
            ToggleGroup group = new GameObject(name).AddComponent<ToggleGroup>();
            group.allowSwitchOff = allowSwitchOff;
            return group;
        }

        static string States(params Toggle[] toggles) { return string.Join("", toggles.Select(x => x.isOn ? "1" : "0").ToArray()); }

        static float CheckAlpha(Toggle toggle) { return toggle.graphic.canvasRenderer.GetColor().a; }

        static PointerEventData Click(PointerEventData.InputButton button = PointerEventData.InputButton.Left)
        {
            return new PointerEventData(EventSystem.current) { button = button };
        }

        static void Groups(CaseTable t)
        {
            ToggleGroup radio = MakeGroup("Radio", false);
            Toggle a = MakeToggle("A", radio, -60), b = MakeToggle("B", radio, 0), c = MakeToggle("C", radio, 60);
            a.isOn = true;
            TakeEvents();
            b.isOn = true;
            t.Same(States(a, b, c) + " / " + TakeEvents(), "010 / A off B on", "turning B on turns A off: A's event, then B's");
            b.isOn = false;
            t.Same(States(a, b, c) + " / " + TakeEvents(), "010 / B on", "turning the last one on off leaves it on, raised as on");
            t.Same(string.Join(" ", radio.ActiveToggles().Select(x => x.name).ToArray()), "B", "the active toggles: B");

            radio.allowSwitchOff = true;
            b.isOn = false;
            t.Same(States(a, b, c) + " / " + radio.AnyTogglesOn() + " / " + TakeEvents(), "000 / False / B off",
                   "with switching off allowed, nothing stays on");

            radio.allowSwitchOff = false;
            c.isOn = true;
            TakeEvents();
            radio.SetAllTogglesOff();
            t.Same(States(a, b, c) + " " + radio.allowSwitchOff + " / " + TakeEvents(), "000 False / C off",
                   "SetAllTogglesOff turns every member off and leaves allowSwitchOff false");

            Toggle outsider = MakeToggle("Outsider", null, 120);
            string message = "";
            try { radio.NotifyToggleOn(outsider); }
            catch (ArgumentException e) { message = e.Message; }
            t.That(message.Contains("Outsider") && message.Contains("Radio"), "a toggle outside the group: an argument error naming both: " + message);
            t.Same(States(a, b, c), "000", "and the group is unchanged");
        }

        static void Moving(CaseTable t)
        {
            ToggleGroup first = MakeGroup("First", false), second = MakeGroup("Second", false);
            Toggle mover = MakeToggle("Mover", first, -60);
            Toggle stay = MakeToggle("Stay", first, -30);
            Toggle resident = MakeToggle("Resident", second, 30);
            mover.isOn = true;
            resident.isOn = true;
            TakeEvents();
            mover.group = second;
            t.Same(States(mover, stay, resident) + " / " + TakeEvents(), "100 / Resident off",
                   "a toggle that is on joins another group: that group's members go off");
            t.That(!first.AnyTogglesOn() && second.ActiveToggles().Single() == mover, "and it left the old group's list");

            ToggleGroup pair = MakeGroup("Pair", false);
            Toggle p = MakeToggle("P", pair, 60), q = MakeToggle("Q", pair, 90);
            p.isOn = true;
            p.enabled = false;
            t.That(p.isOn && !pair.AnyTogglesOn(), "a member disabled while on: still on, but the group no longer counts it");
            TakeEvents();
            q.isOn = true;
            t.Same(States(p, q) + " / " + TakeEvents(), "11 / Q on", "a member turned on then leaves it alone");
            p.enabled = true;
            t.Same(States(p, q) + " / " + TakeEvents(), "11 / ", "re-enabled it rejoins without changing anyone");
        }

        static void Input(CaseTable t)
        {
            Toggle solo = MakeToggle("Solo", null, 0);
            TakeEvents();
            solo.OnPointerClick(Click(PointerEventData.InputButton.Right));
            solo.OnPointerClick(Click(PointerEventData.InputButton.Middle));
            t.Same(States(solo) + TakeEvents(), "0", "right and middle clicks change nothing");
            solo.OnPointerClick(Click());
            t.Same(States(solo) + " " + TakeEvents(), "1 Solo on", "a left click flips it");
            solo.OnSubmit(new BaseEventData(EventSystem.current));
            t.Same(States(solo) + " " + TakeEvents(), "0 Solo off", "so does a submit");

            solo.interactable = false;
            solo.OnPointerClick(Click());
            solo.OnSubmit(new BaseEventData(EventSystem.current));
            t.Same(States(solo) + TakeEvents(), "0", "not interactable: clicks and submits are ignored");
            solo.isOn = true;
            t.Same(States(solo) + " " + TakeEvents(), "1 Solo on", "but a script still sets it");
            solo.interactable = true;

            solo.Set(false, false);
            t.Same(States(solo) + " " + CheckAlpha(solo) + TakeEvents(), "0 0", "Set(false, false): state and graphic change, no event");
            solo.Set(true, false);
            t.Same(States(solo) + " " + CheckAlpha(solo) + TakeEvents(), "1 1", "Set(true, false) likewise");

            solo.toggleTransition = Toggle.ToggleTransition.Fade;
            solo.isOn = false;
            float started = CheckAlpha(solo);
            t.That(started > 0.5f && started < 1f, "a fade starts towards 0: " + started);
            Frames.Tick(6);
            t.Same(CheckAlpha(solo), 0f, "and is done after 0.1 s of unscaled time, with the game clock stopped");

            Toggle bare = UIScene.Make("Bare", 20, 20, null, 0, 60).AddComponent<Toggle>();
            bool raised = false;
            bare.onValueChanged.AddListener(on => raised = on);
            bare.OnPointerClick(Click());
            t.That(bare.isOn && raised, "a toggle without a graphic changes and raises its event");
        }

        static void Animation(CaseTable t)
        {
            GameObject gameObject = UIScene.Make("Animated", 20, 20, null, 0, -60);
            AnimatedToggle toggle = gameObject.AddComponent<AnimatedToggle>();
            toggle.graphic = UIScene.Make("AnimatedCheck", 10, 10, gameObject.transform).AddComponent<Image>();
            toggle.toggleTransition = Toggle.ToggleTransition.None;
            toggle.isOn = true;
            List<bool> raised = new List<bool>();
            toggle.onValueChanged.AddListener(on => raised.Add(on));
            toggle.graphic.canvasRenderer.SetColor(new Color(1, 1, 1, 0));
            toggle.Animated();
            t.Same(toggle.isOn + " " + CheckAlpha(toggle) + " " + string.Join(" ", raised.Select(x => x.ToString()).ToArray()), "True 1 True",
                   "an animation that hid the check mark: the state stays on, the mark returns, the event says on");
            raised.Clear();
            toggle.Animated();
            t.Same(raised.Count, 0, "an animation that agrees with the state changes nothing");
        }

        // The texts designers see beside the stored state fields.
        static void Tooltips(CaseTable t)
        {
            var rows = new[]
            {
                Tuple.Create(typeof(Toggle), "m_IsOn", "Is the toggle currently on or off?"),
                Tuple.Create(typeof(Selectable), "m_Interactable", "Can the Selectable be interacted with?"),
            };
            foreach (var row in rows)
            {
                FieldInfo field = row.Item1.GetField(row.Item2, BindingFlags.Instance | BindingFlags.NonPublic);
                var tooltip = field == null ? null : (FieldTooltipAttribute)Attribute.GetCustomAttribute(field, typeof(FieldTooltipAttribute));
                t.Same(tooltip == null ? "(none)" : tooltip.tooltip, row.Item3, row.Item1.Name + "." + row.Item2 + " tooltip");
            }
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                UIScene.Events<TouchProbe>("Events");
                Frames.Tick(1);
                Groups(t);
                Moving(t);
                Input(t);
                Animation(t);
                Tooltips(t);
            });
        }
    }
}
