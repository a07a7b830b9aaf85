using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // One GUI owner's or window's layout: the root group of its requests,
    // the groups opened and not yet closed, and the parent of the areas
    // laid out on their own.
    internal sealed class LayoutTree
    {
        internal LayoutGroup topGroup = new LayoutGroup();
        internal Stack<LayoutGroup> openGroups = new Stack<LayoutGroup>();
        internal LayoutGroup freeAreas = new LayoutGroup();

        public LayoutTree() { openGroups.Push(topGroup); }
    }

    // Turns rectangle requests into automatic layout. A GUI function runs
    // once per event: in the layout event every request appends an entry or
    // opens a group in the owner's (or window's) tree and gets a placeholder
    // back, and at the end of that event the tree is measured and placed;
    // in every later event the same requests walk the tree and get the
    // placed rectangles; in a used event they get the placeholder. Trees are
    // kept per behaviour (by instance ID) and per window (by window ID) until
    // the behaviour leaves the GUI or the window goes. Main thread, inside
    // GUI passes.
    public class GUILayoutUtility
    {
        static readonly Dictionary<int, LayoutTree> s_OwnerTrees = new Dictionary<int, LayoutTree>();
        static readonly Dictionary<int, LayoutTree> s_WindowTrees = new Dictionary<int, LayoutTree>();
        // Re-pointed at the selected tree's parts; every request works through it.
        internal static readonly LayoutTree current = new LayoutTree();
        static GUIStyle s_SpacerStyle;

        // (0, 0, 0, 0) when there is no such window.
        internal static Rect GetWindowRect(int windowID) { return Internal_GetWindowRect(windowID); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect Internal_GetWindowRect(int windowID);

        // The next declaration of the window keeps r.
        internal static void Internal_MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);

        // The style of space requests, which never stretches.
        internal static GUIStyle SpacerStyle
        {
            get
            {
                if (s_SpacerStyle == null)
                {
                    s_SpacerStyle = new GUIStyle();
                    s_SpacerStyle.stretchWidth = false;
                }
                return s_SpacerStyle;
            }
        }

        static bool IsLayoutEvent { get { return Event.current.type == EventType.Layout; } }

        internal static LayoutTree SelectLayoutTree(int id, bool isWindow)
        {
            Dictionary<int, LayoutTree> trees = isWindow ? s_WindowTrees : s_OwnerTrees;
            LayoutTree tree;
            if (!trees.TryGetValue(id, out tree))
                trees[id] = tree = new LayoutTree();
            current.topGroup = tree.topGroup;
            current.openGroups = tree.openGroups;
            current.freeAreas = tree.freeAreas;
            return tree;
        }

        // In the layout event the tree starts afresh with topGroup (a plain group when null).
        static void Restart(LayoutTree tree, LayoutGroup topGroup)
        {
            tree.topGroup = current.topGroup = topGroup;
            current.openGroups.Clear();
            current.openGroups.Push(topGroup);
            tree.freeAreas = current.freeAreas = new LayoutGroup();
        }

        internal static void BeginLayout(int ownerID)
        {
            LayoutTree tree = SelectLayoutTree(ownerID, false);
            if (IsLayoutEvent)
                Restart(tree, new LayoutGroup());
        }

        internal static void BeginWindowLayout(int windowID, GUIStyle style, LayoutOption[] options)
        {
            LayoutTree tree = SelectLayoutTree(windowID, true);
            if (!IsLayoutEvent)
                return;
            var top = new LayoutGroup();
            top.style = style;
            top.windowID = windowID;
            if (options != null)
                top.TakeOptions(options);
            Restart(tree, top);
        }

        static float ScreenWidthInPoints { get { return Screen.width / GUIUtility.pixelsPerPoint; } }
        static float ScreenHeightInPoints { get { return Screen.height / GUIUtility.pixelsPerPoint; } }

        // The current tree at most the screen's size (a window's at its own
        // sizes), then the free areas.
        internal static void PerformLayout()
        {
            LayoutGroup top = current.topGroup;
            if (top.windowID == -1)
            {
                top.MeasureWidth();
                top.PlaceHorizontally(0, Mathf.Min(ScreenWidthInPoints, top.maxWidth));
                top.MeasureHeight();
                top.PlaceVertically(0, Mathf.Min(ScreenHeightInPoints, top.maxHeight));
            }
            else
            {
                LayoutDetachedGroup(top);
            }
            LayoutFreeAreas(current.freeAreas);
        }

        // The current tree over the whole screen, then the free areas.
        internal static void PerformFullScreenLayout()
        {
            LayoutGroup top = current.topGroup;
            top.MeasureWidth();
            top.PlaceHorizontally(0, ScreenWidthInPoints);
            top.MeasureHeight();
            top.PlaceVertically(0, ScreenHeightInPoints);
            LayoutFreeAreas(current.freeAreas);
        }

        static void LayoutFreeAreas(LayoutGroup areas)
        {
            foreach (LayoutEntry area in areas.entries)
                LayoutDetachedGroup((LayoutGroup)area);
            areas.ResetCursor();
        }

        // A group placed at its own position within the sizes it had before
        // measuring (those its options set), or against its window's rectangle.
        static void LayoutDetachedGroup(LayoutGroup group)
        {
            if (group.windowFlag)
            {
                group.MeasureWidth();
                Rect window = GetWindowRect(group.windowID);
                group.PlaceHorizontally(window.x, Mathf.Clamp(window.width, group.minWidth, group.maxWidth));
                group.MeasureHeight();
                group.PlaceVertically(window.y, Mathf.Clamp(window.height, group.minHeight, group.maxHeight));
                Internal_MoveWindow(group.windowID, group.rect);
                return;
            }
            float keptMinWidth = group.minWidth, keptMaxWidth = group.maxWidth;
            group.MeasureWidth();
            group.PlaceHorizontally(group.rect.x, Mathf.Clamp(group.maxWidth, keptMinWidth, keptMaxWidth));
            float keptMinHeight = group.minHeight, keptMaxHeight = group.maxHeight;
            group.MeasureHeight();
            group.PlaceVertically(group.rect.y, Mathf.Clamp(group.maxHeight, keptMinHeight, keptMaxHeight));
        }

        internal static LayoutGroup CreateGroupOfType(Type type)
        {
            if (!typeof(LayoutGroup).IsAssignableFrom(type))
                throw new ArgumentException(string.Format(ScriptApiTexts.LayoutNotAGroupType, type));
            return (LayoutGroup)Activator.CreateInstance(type);
        }

        // In the layout and used events a new group of type, appended to
        // parent; in the others parent's next child, which must be a group.
        static LayoutGroup OpenOrWalk(LayoutGroup parent, GUIStyle style, LayoutOption[] options, Type type)
        {
            LayoutGroup group;
            EventType eventType = Event.current.type;
            if (eventType == EventType.Layout || eventType == EventType.Used)
            {
                group = CreateGroupOfType(type);
                group.style = style;
                if (options != null)
                    group.TakeOptions(options);
                parent.Add(group);
            }
            else
            {
                group = parent.NextChild() as LayoutGroup;
                if (group == null)
                    throw new ArgumentException(string.Format(ScriptApiTexts.LayoutNotAGroup, Event.current.rawType));
                group.ResetCursor();
            }
            current.openGroups.Push(group);
            current.topGroup = group;
            return group;
        }

        internal static LayoutGroup OpenGroup(GUIStyle style, LayoutOption[] options, Type type)
        {
            return OpenOrWalk(current.topGroup, style, options, type);
        }

        internal static void CloseGroup()
        {
            current.openGroups.Pop();
            current.topGroup = current.openGroups.Peek();
        }

        // A group laid out on its own, at the position the caller gives it.
        internal static LayoutGroup OpenArea(GUIStyle style, Type type)
        {
            return OpenOrWalk(current.freeAreas, style, null, type);
        }

        // An entry sized by the content in the style (wrapped text measured
        // at its placed width).
        internal static Rect ReserveRect(GUIContent content, GUIStyle style, LayoutOption[] options)
        {
            GUIUtility.RequireInsideOnGUI();
            switch (Event.current.type)
            {
                case EventType.Layout:
                    if (style.heightDependsOnWidth)
                    {
                        current.topGroup.Add(new WrappedTextEntry(style, content, options));
                    }
                    else
                    {
                        Vector2 size = style.CalcSize(content);
                        current.topGroup.Add(new LayoutEntry(size.x, size.x, size.y, size.y, style, options));
                    }
                    return LayoutEntry.kPlaceholderRect;
                case EventType.Used:
                    return LayoutEntry.kPlaceholderRect;
                default:
                    return current.topGroup.NextChild().rect;
            }
        }

        internal static Rect ReserveSizedRect(float width, float height, GUIStyle style, LayoutOption[] options)
        {
            return ReserveSizedRect(width, width, height, height, style, options);
        }

        internal static Rect ReserveSizedRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                              LayoutOption[] options)
        {
            switch (Event.current.type)
            {
                case EventType.Layout:
                    current.topGroup.Add(new LayoutEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
                    return LayoutEntry.kPlaceholderRect;
                case EventType.Used:
                    return LayoutEntry.kPlaceholderRect;
                default:
                    return current.topGroup.NextChild().rect;
            }
        }

        // The engine calls these when a behaviour leaves the GUI (disabled
        // or destroyed) and when a window goes, so that trees do not outlive
        // their owners.
        internal static void DropOwnerTree(int instanceID) { s_OwnerTrees.Remove(instanceID); }
        internal static void DropWindowTree(int windowID) { s_WindowTrees.Remove(windowID); }

        // How many trees are kept (owners and windows).
        internal static int LiveTreeCount { get { return s_OwnerTrees.Count + s_WindowTrees.Count; } }
    }
}
