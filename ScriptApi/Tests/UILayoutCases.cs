using System.Reflection;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexEngineTests
{
    // Finding the layout root, the order of a layout pass, and the combined
    // layout sizes.
    public static class UILayoutCases
    {
        static T Add<T>(RectTransform rect) where T : Component { return HierarchyFixture.Add<T>(rect.gameObject); }

        static string Pass(params RectTransform[] marked)
        {
            UIFixture.Take();
            foreach (RectTransform rect in marked)
                LayoutRebuilder.MarkLayoutForRebuild(rect);
            UIFixture.Update();
            return UIFixture.Take();
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var lone = UIFixture.Rect("lone");
                Add<LayoutElementProbe>(lone);
                t.Same(Pass(lone), "", "a lone text queues nothing");

                var vertical = UIFixture.Rect("V");
                var horizontal = UIFixture.Rect("H", vertical);
                var text = UIFixture.Rect("T", horizontal);
                Add<LayoutGroupProbe>(vertical);
                Add<LayoutGroupProbe>(horizontal);
                Add<LayoutElementProbe>(text);
                t.Same(Pass(text, text, horizontal),
                       "calc-h Rect T calc-h Rect H calc-h Rect V set-h Rect V set-h Rect H " +
                       "calc-v Rect T calc-v Rect H calc-v Rect V set-v Rect V set-v Rect H",
                       "nested groups: the outer root once, sizes bottom-up, placement top-down");

                var disabledParent = UIFixture.Rect("P");
                var group = UIFixture.Rect("G", disabledParent);
                var item = UIFixture.Rect("I", group);
                Add<LayoutGroupProbe>(disabledParent).enabled = false;
                Add<LayoutGroupProbe>(group);
                Add<LayoutElementProbe>(item);
                t.Same(Pass(item), "calc-h Rect I calc-h Rect G set-h Rect G calc-v Rect I calc-v Rect G set-v Rect G",
                       "a disabled parent group does not extend the root");

                var outer = UIFixture.Rect("O");
                var plain = UIFixture.Rect("plain", outer);
                Add<LayoutElementProbe>(UIFixture.Rect("grandchild", plain));
                Add<LayoutGroupProbe>(outer);
                t.Same(Pass(outer), "calc-h Rect O set-h Rect O calc-v Rect O set-v Rect O",
                       "an object without layout element or controller ends the descent");

                var fitted = UIFixture.Rect("F");
                Add<LayoutGroupProbe>(fitted);
                Add<SizeFitterProbe>(fitted);
                t.Same(Pass(fitted), "calc-h Rect F fit-h Rect F set-h Rect F calc-v Rect F fit-v Rect F set-v Rect F",
                       "a fitter runs before a group on its object");

                UIFixture.Take();
                LayoutRebuilder.ForceRebuildLayoutImmediate(group);
                t.Same(UIFixture.Take(), "calc-h Rect I calc-h Rect G set-h Rect G calc-v Rect I calc-v Rect G set-v Rect G",
                       "an immediate rebuild of a named root");

                typeof(RectTransform).GetMethod("SendReapplyDrivenProperties", BindingFlags.NonPublic | BindingFlags.Static)
                    .Invoke(null, new object[] { fitted });
                UIFixture.Update();
                t.Same(UIFixture.Take(), "calc-h Rect F fit-h Rect F set-h Rect F calc-v Rect F fit-v Rect F set-v Rect F",
                       "the engine's re-apply request marks the layout");

                LayoutRebuilder.MarkLayoutForRebuild(fitted);
                UIFixture.DestroyComponent(fitted);
                UIFixture.Update();
                t.Same(UIFixture.Take(), "", "a destroyed layout root is dropped");
                LayoutRebuilder.ForceRebuildLayoutImmediate(null);
                LayoutRebuilder.ForceRebuildLayoutImmediate(fitted);
                t.Same(UIFixture.Take(), "", "an immediate rebuild of a null or a destroyed root does nothing");

                var sized = UIFixture.Rect("sized");
                t.Same(LayoutUtility.GetMinWidth(sized), 0f, "no layout elements: 0");
                var high = Add<LayoutElementProbe>(sized);
                var low = Add<LayoutElementProbe>(sized);
                high.priority = 1;
                high.preferred = 50;
                low.preferred = 80;
                t.Same(LayoutUtility.GetPreferredWidth(sized), 50f, "the higher priority wins");
                high.min = 60;
                t.Same(LayoutUtility.GetPreferredWidth(sized), 60f, "unless the min width is larger");
                high.min = -1;
                high.priority = 0;
                t.Same(LayoutUtility.GetPreferredWidth(sized), 80f, "equal priorities: the larger value");
                high.priority = 1;
                high.preferred = -1;
                ILayoutElement source;
                t.Same(LayoutUtility.GetLayoutProperty(sized, e => e.preferredWidth, 0, out source), 80f,
                       "a negative value does not count");
                t.That(ReferenceEquals(source, low), "the source is the element whose value won");
                low.enabled = false;
                t.Same(LayoutUtility.GetPreferredSize(sized, 0), 0f, "disabled elements do not count");
                t.Same(LayoutUtility.GetLayoutProperty(null, e => e.preferredWidth, 7), 0f, "a null rect answers 0");
            });
        }
    }
}
