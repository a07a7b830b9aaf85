using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexUIEventTests
{
    // Frames of the engine, run from a table: each is 0.02 s of unscaled
    // time (scaled time stands still: the case data's time scale is 0).
    public static class Frames
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Tick(int count);
    }

    // The engine log's messages since the last Clear, one a line.
    public static class EngineLog
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Text();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Clear();
    }

    // Lines of the player's event script, run on the device at once:
    // "touch FINGER PHASE X Y" with X and Y in points from the top left of
    // the 320 x 480 screen (pixel y = 480 - Y).
    public static class HostEvents
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Run(string script);

        // A touch at a screen pixel (origin bottom left).
        public static void Touch(int finger, string phase, float x, float y)
        {
            Run("touch " + finger + " " + phase + " " + x + " " + (480 - y));
        }
    }

    // The ray queries' answers: every 3D query hits these colliders at these
    // distances (null: the real physics), every 2D query these at these
    // fractions of its length (null: nothing), both kept to the query's
    // layers and reach. TakeQueries gives "kind distance mask" a query.
    public static class PhysicsHits
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Answer(Collider[] colliders, float[] distances);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Answer2D(Collider2D[] colliders, float[] fractions);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeQueries();
    }

    // The screen's dots per inch that scripts read (0: not reported;
    // negative: the device's).
    public static class ScreenDensity
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Set(float dpi);
    }

    // The unscaled frame time that scripts read (negative: the engine's).
    public static class FrameTime
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Set(float seconds);
    }

    // The stand-in animator: a controller to give it, and its trigger calls
    // since the last take ("set NAME" and "reset NAME", one a line).
    public static class AnimatorFixture
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GiveController(Animator animator);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();
    }

    // The case data's sprites (see CaseData.txt).
    public class CaseAssets : MonoBehaviour
    {
        public Sprite orphan;     // its texture is missing
        public Sprite pressed;
        public Sprite disabled;
    }

    // The scene the tables build in.
    public static class UIScene
    {
        public static CaseAssets assets { get { return GameObject.Find("Assets").GetComponent<CaseAssets>(); } }
        public static Canvas canvas { get { return CanvasNamed("Canvas"); } }

        // A child of a named (active) object, active or not.
        public static GameObject Child(string parent, string name)
        {
            Transform transform = GameObject.Find(parent).transform;
            for (int i = 0; i < transform.childCount; i++)
                if (transform.GetChild(i).name == name)
                    return transform.GetChild(i).gameObject;
            return null;
        }

        public static Canvas CanvasNamed(string name) { return GameObject.Find(name).GetComponent<Canvas>(); }

        public static Camera CameraNamed(string name) { return GameObject.Find(name).GetComponent<Camera>(); }

        // A UI object under the parent (the scene's canvas when none), its
        // rect width x height around its pivot, at (x, y) from the parent's centre.
        public static GameObject Make(string name, float width = 100, float height = 100, Transform parent = null, float x = 0,
                                      float y = 0)
        {
            GameObject gameObject = new GameObject(name, typeof(RectTransform));
            RectTransform rect = (RectTransform)gameObject.transform;
            rect.SetParent(parent != null ? parent : canvas.transform, false);
            rect.anchorMin = rect.anchorMax = new Vector2(0.5f, 0.5f);
            rect.anchoredPosition = new Vector2(x, y);
            rect.pivot = new Vector2(0.5f, 0.5f);
            rect.sizeDelta = new Vector2(width, height);
            return gameObject;
        }

        // An event system with one module of type T, made current.
        public static T Events<T>(string name) where T : BaseInputModule
        {
            GameObject gameObject = new GameObject(name);
            EventSystem system = gameObject.AddComponent<EventSystem>();
            T module = gameObject.AddComponent<T>();
            EventSystem.current = system;
            return module;
        }

        public static string V(Vector2 v) { return v.x + "," + v.y; }

        public static string Names(List<RaycastResult> results)
        {
            List<string> names = new List<string>();
            foreach (RaycastResult result in results)
                names.Add(result.gameObject != null ? result.gameObject.name : "null");
            return string.Join(" ", names.ToArray());
        }

        public static void Destroy(params GameObject[] objects)
        {
            foreach (GameObject gameObject in objects)
                KyvexEngine.Object.DestroyImmediate(gameObject);
        }
    }

    // Notes every event its object gets, as "object:Event", in one shared
    // log; handles the interfaces its flags turn on.
    public class EventRecorder : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler, IPointerUpHandler,
                                 IPointerClickHandler, IPotentialDragHandler, IBeginDragHandler, IDragHandler, IEndDragHandler,
                                 IDropHandler, IScrollHandler, IUpdateSelectedHandler, ISelectHandler, IDeselectHandler,
                                 IMoveHandler, ISubmitHandler, ICancelHandler
    {
        public static readonly List<string> log = new List<string>();

        public static string Take()
        {
            string text = string.Join(" ", log.ToArray());
            log.Clear();
            return text;
        }

        public bool throws;           // every handler throws after noting
        public bool noteClickCount;   // clicks are noted with their count

        void Note(string what)
        {
            log.Add(name + ":" + what);
            if (throws)
                throw new InvalidOperationException("recorder " + name + " throws in " + what);
        }

        public void OnPointerEnter(PointerEventData e) { Note("Enter"); }
        public void OnPointerExit(PointerEventData e) { Note("Exit"); }
        public void OnPointerDown(PointerEventData e) { Note("Down"); }
        public void OnPointerUp(PointerEventData e) { Note("Up"); }
        public void OnPointerClick(PointerEventData e) { Note(noteClickCount ? "Click" + e.clickCount : "Click"); }
        public void OnPotentialDrag(PointerEventData e) { Note("PotentialDrag"); }
        public void OnBeginDrag(PointerEventData e) { Note("BeginDrag"); }
        public void OnDrag(PointerEventData e) { Note("Drag"); }
        public void OnEndDrag(PointerEventData e) { Note("EndDrag"); }
        public void OnDrop(PointerEventData e) { Note("Drop"); }
        public void OnScroll(PointerEventData e) { Note("Scroll"); }
        public void OnUpdateSelected(BaseEventData e) { Note("UpdateSelected"); }
        public void OnSelect(BaseEventData e) { Note("Select"); }
        public void OnDeselect(BaseEventData e) { Note("Deselect"); }
        public void OnMove(AxisEventData e) { Note("Move"); }
        public void OnSubmit(BaseEventData e) { Note("Submit"); }
        public void OnCancel(BaseEventData e) { Note("Cancel"); }
    }

    // Pointer handlers only: down, up and click (a button's share).
    public class PressRecorder : MonoBehaviour, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler
    {
        public void OnPointerDown(PointerEventData e) { EventRecorder.log.Add(name + ":Down"); }
        public void OnPointerUp(PointerEventData e) { EventRecorder.log.Add(name + ":Up"); }
        public void OnPointerClick(PointerEventData e) { EventRecorder.log.Add(name + ":Click" + e.clickCount); }
    }

    // Drag handlers only (a scroll view's share).
    public class DragRecorder : MonoBehaviour, IBeginDragHandler, IDragHandler, IEndDragHandler, IPotentialDragHandler, IDropHandler
    {
        public void OnPotentialDrag(PointerEventData e) { EventRecorder.log.Add(name + ":PotentialDrag"); }
        public void OnBeginDrag(PointerEventData e) { EventRecorder.log.Add(name + ":BeginDrag"); }
        public void OnDrag(PointerEventData e) { EventRecorder.log.Add(name + ":Drag"); }
        public void OnEndDrag(PointerEventData e) { EventRecorder.log.Add(name + ":EndDrag"); }
        public void OnDrop(PointerEventData e) { EventRecorder.log.Add(name + ":Drop"); }
    }

    // Enter and exit only.
    public class HoverRecorder : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler
    {
        public void OnPointerEnter(PointerEventData e) { EventRecorder.log.Add(name + ":Enter"); }
        public void OnPointerExit(PointerEventData e) { EventRecorder.log.Add(name + ":Exit"); }
    }

    // A raycaster that answers the results it is given (their module set to
    // it, their index to the list's count), with a chosen camera and priorities.
    public class FixedRaycaster : BaseRaycaster
    {
        public Camera fixedCamera;
        public int sortPriority = int.MinValue;
        public int renderPriority = int.MinValue;
        public List<RaycastResult> answers = new List<RaycastResult>();

        public override Camera eventCamera { get { return fixedCamera; } }
        public override int sortOrderPriority { get { return sortPriority; } }
        public override int renderOrderPriority { get { return renderPriority; } }

        // A hit on a new object of that name.
        public void Hit(string name, float distance = 0, int depth = 0, int sortingLayer = 0, int sortingOrder = 0)
        {
            answers.Add(new RaycastResult
            {
                gameObject = new GameObject(name),
                distance = distance,
                depth = depth,
                sortingLayer = sortingLayer,
                sortingOrder = sortingOrder
            });
        }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> resultAppendList)
        {
            foreach (RaycastResult answer in answers)
            {
                RaycastResult result = answer;
                result.module = this;
                result.index = resultAppendList.Count;
                resultAppendList.Add(result);
            }
        }
    }
}
