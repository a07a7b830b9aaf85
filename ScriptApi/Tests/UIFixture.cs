using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexEngineTests
{
    // Shared pieces of the UI tables: a call log, rebuild probes and the
    // stand-ins' hooks.
    public static class UIFixture
    {
        // What the probes did, in order, since the last Take.
        public static readonly List<string> Calls = new List<string>();

        public static string Take()
        {
            string calls = string.Join(" ", Calls.ToArray());
            Calls.Clear();
            return calls;
        }

        // The component's native side goes away (the wrapper stays).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyComponent(Component component);

        // Instance IDs of the logged entries' contexts, one per line (0: none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeLoggedContexts();

        // A game object with a rect transform, under the parent when given.
        public static RectTransform Rect(string name, RectTransform parent = null)
        {
            return (RectTransform)HierarchyFixture.Make("Rect " + name, parent != null ? parent.gameObject : null).transform;
        }

        // Runs one canvas update (the registry's, once it exists).
        public static void Update() { Canvas.ForceUpdateCanvases(); }
    }

    // A plain canvas element that logs "name:stage" per rebuild; it may
    // throw in one stage or run an action in one.
    public class ElementProbe : ICanvasElement
    {
        readonly string m_Name;
        readonly Transform m_Transform;
        public CanvasUpdate? throwIn;
        public CanvasUpdate? actIn;
        public Action action;
        public bool destroyed;

        public ElementProbe(string name, Transform transform = null)
        {
            m_Name = name;
            m_Transform = transform;
        }

        public void Rebuild(CanvasUpdate executing)
        {
            UIFixture.Calls.Add(m_Name + ":" + (int)executing);
            if (actIn == executing)
                action();
            if (throwIn == executing)
                throw new InvalidOperationException(m_Name + " failed");
        }

        public Transform transform { get { return m_Transform; } }
        public bool IsDestroyed() { return destroyed; }
        public override string ToString() { return m_Name; }
    }

    // A component canvas element: gone with its native side.
    public class ComponentElementProbe : UIBehaviour, ICanvasElement
    {
        public void Rebuild(CanvasUpdate executing) { UIFixture.Calls.Add(gameObject.name + ":" + (int)executing); }
    }

    public class ClipperProbe : IClipper
    {
        readonly string m_Name;
        public bool fail;

        public ClipperProbe(string name) { m_Name = name; }

        public void PerformClipping()
        {
            UIFixture.Calls.Add("clip " + m_Name);
            if (fail)
                throw new InvalidOperationException(m_Name + " failed");
        }
    }

    // A clipper component: clips only where there is a canvas.
    public class ComponentClipperProbe : UIBehaviour, IClipper
    {
        public void PerformClipping() { UIFixture.Calls.Add("clip " + gameObject.name); }
    }

    // A layout element with settable values; logs its calculations.
    public class LayoutElementProbe : MonoBehaviour, ILayoutElement
    {
        public float min = -1, preferred = -1, flexible = -1;
        public int priority;

        public void CalculateLayoutInputHorizontal() { UIFixture.Calls.Add("calc-h " + gameObject.name); }
        public void CalculateLayoutInputVertical() { UIFixture.Calls.Add("calc-v " + gameObject.name); }
        public float minWidth { get { return min; } }
        public float preferredWidth { get { return preferred; } }
        public float flexibleWidth { get { return flexible; } }
        public float minHeight { get { return min; } }
        public float preferredHeight { get { return preferred; } }
        public float flexibleHeight { get { return flexible; } }
        public int layoutPriority { get { return priority; } }
    }

    // A layout group: an element and a controller of its children.
    public class LayoutGroupProbe : LayoutElementProbe, ILayoutGroup
    {
        public void SetLayoutHorizontal() { UIFixture.Calls.Add("set-h " + gameObject.name); }
        public void SetLayoutVertical() { UIFixture.Calls.Add("set-v " + gameObject.name); }
    }

    // A size fitter: sizes its own rect transform.
    public class SizeFitterProbe : MonoBehaviour, ILayoutSelfController
    {
        public void SetLayoutHorizontal() { UIFixture.Calls.Add("fit-h " + gameObject.name); }
        public void SetLayoutVertical() { UIFixture.Calls.Add("fit-v " + gameObject.name); }
    }

    public class BehaviourProbe : UIBehaviour
    {
    }

    public class PooledThing
    {
    }
}
