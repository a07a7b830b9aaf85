using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // Event triggers: the stored numbering of the event kinds, the press an
    // empty trigger takes, entries of one kind in order, null callbacks.
    public static class EventTriggerCases
    {
        static EventTrigger.Entry Entry(EventTriggerType kind, List<string> log, string note)
        {
            EventTrigger.Entry entry = new EventTrigger.Entry { eventID = kind };
            entry.callback.AddListener(data => log.Add(note));
            return entry;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                UIScene.Events<TouchProbe>("Events");
                UIScene.canvas.gameObject.AddComponent<GraphicRaycaster>();
                Frames.Tick(1);

                t.Same((int)new EventTrigger.Entry().eventID, 4, "a new entry answers kind 4");
                t.Same(new EventTrigger.Entry().eventID, EventTriggerType.PointerClick, "which is the pointer click");
                t.Same((int)EventTriggerType.PointerEnter + " " + (int)EventTriggerType.Drop + " " + (int)EventTriggerType.Cancel, "0 9 16",
                       "the kinds follow the event functions' order: enter 0, drop 9, cancel 16");

                GameObject parent = UIScene.Make("Parent", 200, 200);
                parent.AddComponent<Image>();
                parent.AddComponent<PressRecorder>();
                GameObject child = UIScene.Make("Child", 80, 80, parent.transform);
                child.AddComponent<Image>();
                EventTrigger trigger = child.AddComponent<EventTrigger>();
                List<EventTrigger.Entry> triggers = trigger.triggers;
                t.That(triggers != null && triggers.Count == 0, "a new trigger's entries: an empty list, not null");
                t.That(ReferenceEquals(trigger.triggers, triggers), "and the same list on the next read");

                EventRecorder.Take();
                HostEvents.Touch(0, "began", 160, 240);
                HostEvents.Touch(0, "ended", 160, 240);
                Frames.Tick(2);
                t.Same(EventRecorder.Take(), "", "an empty trigger takes the press, so the parent's click handler gets nothing");

                List<string> log = new List<string>();
                triggers.Add(Entry(EventTriggerType.PointerClick, log, "first"));
                triggers.Add(Entry(EventTriggerType.PointerDown, log, "down"));
                EventTrigger.Entry silenced = Entry(EventTriggerType.PointerClick, log, "silenced");
                silenced.callback = null;
                triggers.Add(silenced);
                triggers.Add(Entry(EventTriggerType.PointerClick, log, "second"));
                trigger.OnPointerClick(new PointerEventData(EventSystem.current));
                t.Same(string.Join(" ", log.ToArray()), "first second",
                       "two click entries both run, in list order; the down entry does not; a null callback is skipped");

                log.Clear();
                HostEvents.Touch(0, "began", 160, 240);
                HostEvents.Touch(0, "ended", 160, 240);
                Frames.Tick(2);
                t.Same(string.Join(" ", log.ToArray()), "down first second", "a tap through the touch module: down, then both clicks");

                trigger.triggers = null;
                t.That(trigger.triggers != null && trigger.triggers.Count == 0, "set to null, the next read makes a new empty list");
            });
        }
    }
}
