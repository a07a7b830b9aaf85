using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // A module that notes what the event system asks of it, as "name:Call".
    public class ProbeModule : BaseInputModule
    {
        public static readonly List<string> calls = new List<string>();
        public string label = "M";
        public bool supported = true;
        public bool wants;

        public static string Take()
        {
            string text = string.Join(" ", calls.ToArray());
            calls.Clear();
            return text;
        }

        public override void Process() { calls.Add(label + ":Process"); }
        public override void UpdateModule() { calls.Add(label + ":Tick"); }
        public override bool IsModuleSupported() { return supported; }
        public override bool ShouldActivateModule() { return base.ShouldActivateModule() && wants; }
        public override void ActivateModule() { calls.Add(label + ":Activate"); }
        public override void DeactivateModule() { calls.Add(label + ":Deactivate"); }
    }

    // Selects another object from inside its own select handler.
    public class ReentrantSelector : MonoBehaviour, ISelectHandler, IDeselectHandler
    {
        public GameObject other;

        public void OnSelect(BaseEventData eventData)
        {
            EventRecorder.log.Add(name + ":Select");
            EventSystem.current.SetSelectedGameObject(other, eventData);
        }

        public void OnDeselect(BaseEventData eventData)
        {
            EventRecorder.log.Add(name + ":Deselect");
            EventSystem.current.SetSelectedGameObject(other, eventData);
        }
    }

    // The event system: which one is current, its modules' activation and
    // processing, the selection and its guard, and the order of the hits
    // of several raycasters.
    public static class EventSystemCases
    {
        static List<RaycastResult> s_Results = new List<RaycastResult>();

        static string Order(EventSystem system, params FixedRaycaster[] raycasters)
        {
            PointerEventData pointer = new PointerEventData(system);
            s_Results.Add(new RaycastResult());
            system.RaycastAll(pointer, s_Results);
            foreach (FixedRaycaster raycaster in raycasters)
                Object.DestroyImmediate(raycaster.gameObject);
            return UIScene.Names(s_Results);
        }

        static FixedRaycaster Raycaster(string name, Camera camera = null)
        {
            FixedRaycaster raycaster = new GameObject(name).AddComponent<FixedRaycaster>();
            raycaster.fixedCamera = camera;
            return raycaster;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                // The current event system, and who takes over.
                EventSystem first = new GameObject("First").AddComponent<EventSystem>();
                EventSystem second = new GameObject("Second").AddComponent<EventSystem>();
                t.That(EventSystem.current == first, "the first enabled event system is current");
                first.enabled = false;
                t.That(EventSystem.current == second, "disabling the current one hands current to another enabled one");
                first.enabled = true;
                t.That(EventSystem.current == second, "enabling one while another is current changes nothing");
                second.enabled = false;
                t.That(EventSystem.current == first, "and back to the other");
                first.enabled = false;
                t.That(EventSystem.current == null, "none is current once none is enabled");
                UIScene.Destroy(first.gameObject, second.gameObject);

                // Module activation and processing.
                GameObject holder = new GameObject("Modules");
                EventSystem system = holder.AddComponent<EventSystem>();
                ProbeModule a = holder.AddComponent<ProbeModule>();
                ProbeModule b = holder.AddComponent<ProbeModule>();
                a.label = "A";
                b.label = "B";
                t.That(EventSystem.current == system, "the new event system is current");
                ProbeModule.Take();
                Frames.Tick(1);
                t.Same(ProbeModule.Take(), "A:Tick B:Tick A:Activate", "none wants: the first supported one is made active, not processed");
                t.That(system.currentInputModule == a, "A is active");
                Frames.Tick(1);
                t.Same(ProbeModule.Take(), "A:Tick B:Tick A:Process", "and processed from the next frame");
                b.wants = true;
                Frames.Tick(1);
                t.Same(ProbeModule.Take(), "A:Tick B:Tick A:Deactivate B:Activate", "one that wants takes over, processed next frame");
                a.wants = true;
                Frames.Tick(1);
                t.Same(ProbeModule.Take(), "A:Tick B:Tick B:Deactivate A:Activate", "of two that want, the earlier in component order wins");
                a.supported = false;
                Frames.Tick(1);
                t.Same(ProbeModule.Take(), "A:Tick B:Tick A:Deactivate B:Activate", "an unsupported module is passed over");
                a.supported = true;
                a.wants = b.wants = false;
                a.enabled = false;
                Frames.Tick(1);
                t.Same(ProbeModule.Take(), "B:Tick B:Process", "a disabled module leaves the list; the active one stays");
                a.enabled = true;
                EventSystem.current = null;
                Frames.Tick(1);
                t.Same(ProbeModule.Take(), "", "an event system that is not current does nothing");
                EventSystem.current = system;
                t.That(!system.IsPointerOverGameObject(), "the probe's answer: over nothing");
                system.enabled = false;
                t.Same(ProbeModule.Take(), "B:Deactivate", "disabling the event system deactivates its module");
                t.That(system.currentInputModule == null, "and forgets it");
                t.That(!system.IsPointerOverGameObject(-1), "no active module: over nothing");
                t.That(system.ToString().Contains("No input module is active."), "its text says there is no module");
                system.enabled = true;
                EventSystem.current = system;

                // Selection.
                EventRecorder one = new GameObject("One").AddComponent<EventRecorder>();
                EventRecorder two = new GameObject("Two").AddComponent<EventRecorder>();
                EventRecorder.Take();
                system.SetSelectedGameObject(one.gameObject);
                t.Same(EventRecorder.Take(), "One:Select", "selecting sends select");
                system.SetSelectedGameObject(one.gameObject);
                t.Same(EventRecorder.Take(), "", "selecting the selected object sends nothing");
                system.SetSelectedGameObject(two.gameObject);
                t.Same(EventRecorder.Take(), "One:Deselect Two:Select", "deselect to the old one, then select to the new");
#pragma warning disable 618
                t.That(system.lastSelectedGameObject == null, "lastSelectedGameObject is null whatever is selected");
#pragma warning restore 618
                ReentrantSelector grabby = new GameObject("Grabby").AddComponent<ReentrantSelector>();
                grabby.other = one.gameObject;
                EngineLog.Clear();
                system.SetSelectedGameObject(grabby.gameObject);
                t.Same(EventRecorder.Take(), "Two:Deselect Grabby:Select", "the inner selection sends nothing");
                t.That(system.currentSelectedGameObject == grabby.gameObject, "the outer choice stays");
                t.That(EngineLog.Text().Contains("Attempting to select One"), "the re-entrant selection is logged naming its object: " + EngineLog.Text());
                t.That(!system.alreadySelecting, "the guard is cleared");
                EngineLog.Clear();
                system.SetSelectedGameObject(two.gameObject);
                t.Same(EventRecorder.Take(), "Grabby:Deselect Two:Select", "a selection from a deselect handler sends nothing either");
                t.That(system.currentSelectedGameObject == two.gameObject && EngineLog.Text().Contains("Attempting to select One"),
                       "the outer choice stays, and the refusal is logged: " + EngineLog.Text());
                system.SetSelectedGameObject(null);
                EventRecorder.Take();

                // The stored event system and touch module (former names).
                GameObject stored = UIScene.Child("Assets", "StoredEvents");
                EventSystem storedSystem = stored.GetComponent<EventSystem>();
                t.That(storedSystem.firstSelectedGameObject == GameObject.Find("Assets"), "m_Selected loads into firstSelectedGameObject");
                t.Same(storedSystem.pixelDragThreshold, 7, "the stored drag threshold");
                t.That(storedSystem.sendNavigationEvents, "navigation events by default");
                t.That(stored.GetComponent<TouchInputModule>().forceModuleActive, "m_AllowActivationOnStandalone loads into forceModuleActive");

                // The order of hits.
                Camera main = UIScene.CameraNamed("Main Camera");
                Camera later = UIScene.CameraNamed("Event Camera");
                FixedRaycaster r1 = Raycaster("Early", main), r2 = Raycaster("Late", later);
                r1.Hit("near0", distance: 1);
                r2.Hit("far1", distance: 50);
                t.Same(Order(system, r1, r2), "far1 near0", "the later camera's hits first, whatever the distance; the list cleared first");

                FixedRaycaster one1 = Raycaster("One");
                one1.Hit("d3", distance: 1, depth: 3);
                one1.Hit("d5", distance: 9, depth: 5);
                t.Same(Order(system, one1), "d5 d3", "the greater depth first even when farther");
                one1 = Raycaster("One");
                one1.Hit("far", distance: 2);
                one1.Hit("near", distance: 1);
                one1.Hit("first", distance: 3);
                one1.Hit("second", distance: 3);
                t.Same(Order(system, one1), "near far first second", "nearer first; equal distances in the order produced");
                one1 = Raycaster("One");
                one1.Hit("o1", sortingOrder: 1, depth: 9);
                one1.Hit("o2", sortingOrder: 2);
                t.Same(Order(system, one1), "o2 o1", "the greater sorting order first");
                one1 = Raycaster("One");
                one1.Hit("back", sortingLayer: 111, sortingOrder: 9);
                one1.Hit("default", sortingLayer: 0);
                one1.Hit("front", sortingLayer: 222);
                t.Same(Order(system, one1), "front default back", "sorting layers by their place in the project's order");

                FixedRaycaster camerafree = Raycaster("NoCamera");
                camerafree.Hit("free", distance: 1);
                r2 = Raycaster("Late", later);
                r2.Hit("late", distance: 2);
                t.Same(Order(system, camerafree, r2), "free late", "a raycaster without a camera never takes part in the camera key");
                FixedRaycaster low = Raycaster("Low", later), high = Raycaster("High", later);
                low.Hit("low", distance: 1);
                high.Hit("high", distance: 2);
                high.sortPriority = 3;
                t.Same(Order(system, low, high), "high low", "between equal cameras, the greater sort order priority first");
                low = Raycaster("Low");
                high = Raycaster("High");
                low.Hit("low", distance: 1);
                high.Hit("high", distance: 2);
                low.sortPriority = high.sortPriority = 1;
                high.renderPriority = 0;
                t.Same(Order(system, low, high), "high low", "then the greater render order priority");
                FixedRaycaster off = Raycaster("Off");
                off.Hit("hidden");
                off.enabled = false;
                t.Same(Order(system, off), "", "a disabled raycaster is not asked");
                t.That(!RaycasterManager.GetRaycasters().Contains(off), "and left the raycaster list");
            });
        }
    }
}
