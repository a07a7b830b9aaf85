using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // A layout element of fixed sizes at priority 0, as a text would report
    // its own (0 unless set).
    public class SizedElement : MonoBehaviour, ILayoutElement
    {
        public float min, preferred, flexible;
        public float minH, preferredH, flexibleH;

        public void CalculateLayoutInputHorizontal() { }
        public void CalculateLayoutInputVertical() { }
        public float minWidth { get { return min; } }
        public float preferredWidth { get { return preferred; } }
        public float flexibleWidth { get { return flexible; } }
        public float minHeight { get { return minH; } }
        public float preferredHeight { get { return preferredH; } }
        public float flexibleHeight { get { return flexibleH; } }
        public int layoutPriority { get { return 0; } }
    }

    // A grid whose stored count can be set as loaded data would hold it.
    public class LoadedGrid : GridLayoutGroup
    {
        public void StoreConstraintCount(int count) { m_ConstraintCount = count; }
    }

    // Layout groups (linear and grid), the content size and aspect ratio
    // fitters, and the layout element, through real layout passes.
    public static class LayoutCases
    {
        static RectTransform Rect(GameObject gameObject) { return (RectTransform)gameObject.transform; }

        // The child's left edge and top edge, inside its parent's.
        static float Left(RectTransform child) { return child.anchoredPosition.x - child.pivot.x * child.rect.width; }
        static float Top(RectTransform child) { return -(child.anchoredPosition.y + (1 - child.pivot.y) * child.rect.height); }
        static string Place(RectTransform child) { return Left(child) + "," + Top(child) + " " + child.rect.width + "x" + child.rect.height; }

        static RectTransform Child(RectTransform parent, string name, float min, float preferred, float flexible = 0)
        {
            GameObject gameObject = UIScene.Make(name, 10, 10, parent);
            SizedElement sizes = gameObject.AddComponent<SizedElement>();
            sizes.min = sizes.minH = min;
            sizes.preferred = sizes.preferredH = preferred;
            sizes.flexible = sizes.flexibleH = flexible;
            return Rect(gameObject);
        }

        static T Group<T>(string name, float width, float height, float spacing, bool expand) where T : HorizontalOrVerticalLayoutGroup
        {
            T group = UIScene.Make(name, width, height).AddComponent<T>();
            group.spacing = spacing;
            group.childForceExpandWidth = group.childForceExpandHeight = expand;
            return group;
        }

        static void Layout(Component root) { LayoutRebuilder.ForceRebuildLayoutImmediate(Rect(root.gameObject)); }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                // Two children of min 10, preferred 50 in a row with 10 between.
                var rows = new[]
                {
                    new { width = 80f, expand = false, align = TextAnchor.UpperLeft, a = "0,0 35x50", b = "45,0 35x50",
                          what = "between min and preferred: lerp 0.625" },
                    new { width = 200f, expand = true, align = TextAnchor.UpperLeft, a = "0,0 95x100", b = "105,0 95x100",
                          what = "force expand shares the surplus 90" },
                    new { width = 200f, expand = false, align = TextAnchor.UpperCenter, a = "45,0 50x50", b = "105,0 50x50",
                          what = "inflexible and upper centre: the block of 110 starts at 45" },
                };
                foreach (var row in rows)
                {
                    HorizontalLayoutGroup group = Group<HorizontalLayoutGroup>("Row", row.width, 100, 10, row.expand);
                    group.childAlignment = row.align;
                    RectTransform a = Child(Rect(group.gameObject), "A", 10, 50);
                    RectTransform b = Child(Rect(group.gameObject), "B", 10, 50);
                    Layout(group);
                    t.Same(Place(a) + " | " + Place(b), row.a + " | " + row.b, "horizontal, width " + row.width + ": " + row.what);
                    UIScene.Destroy(group.gameObject);
                }

                HorizontalLayoutGroup totals = Group<HorizontalLayoutGroup>("Totals", 80, 100, 10, false);
                totals.padding.left = 3;
                totals.padding.right = 4;
                Child(Rect(totals.gameObject), "A", 10, 50, 2);
                Child(Rect(totals.gameObject), "B", 10, 50, 1);
                Layout(totals);
                t.Same(totals.minWidth + " " + totals.preferredWidth + " " + totals.flexibleWidth + " " + totals.minHeight + " " +
                       totals.preferredHeight + " " + totals.flexibleHeight, "37 117 3 10 50 2",
                       "the totals: along the row the sums with padding and spacing, across it the largest");
                UIScene.Destroy(totals.gameObject);

                // Left out: an inactive child, and one with an ignoring layout element that is disabled.
                HorizontalLayoutGroup skipping = Group<HorizontalLayoutGroup>("Skipping", 200, 100, 0, false);
                RectTransform kept = Child(Rect(skipping.gameObject), "Kept", 10, 50);
                RectTransform inactive = Child(Rect(skipping.gameObject), "Inactive", 10, 50);
                inactive.gameObject.SetActive(false);
                RectTransform ignored = Child(Rect(skipping.gameObject), "Ignored", 10, 50);
                LayoutElement ignorer = ignored.gameObject.AddComponent<LayoutElement>();
                ignorer.ignoreLayout = true;
                ignorer.enabled = false;
                RectTransform last = Child(Rect(skipping.gameObject), "Last", 10, 50);
                Layout(skipping);
                t.Same(Place(kept) + " | " + Place(last), "0,0 50x50 | 50,0 50x50", "the inactive and the ignored child take no place");
                t.Same(inactive.anchoredPosition.x + " " + ignored.anchoredPosition.x + " " + inactive.rect.width, "0 0 10",
                       "and keep their own values");
                UIScene.Destroy(skipping.gameObject);

                VerticalLayoutGroup column = Group<VerticalLayoutGroup>("Column", 100, 300, 10, false);
                column.padding.top = 5;
                RectTransform first = Child(Rect(column.gameObject), "First", 10, 50);
                RectTransform second = Child(Rect(column.gameObject), "Second", 10, 50);
                Layout(column);
                t.Same(Place(first) + " | " + Place(second), "0,5 50x50 | 0,65 50x50",
                       "vertical: the first child at the top, padding.top below its edge, the next below it");
                UIScene.Destroy(column.gameObject);

                // What the next canvas update does after a change: a new child is
                // placed, a resized root group lays out again, and children of a
                // vertical group sit across it by the alignment.
                VerticalLayoutGroup centred = Group<VerticalLayoutGroup>("Centred", 100, 300, 0, false);
                centred.childAlignment = TextAnchor.MiddleCenter;
                RectTransform upper = Child(Rect(centred.gameObject), "Upper", 10, 50);
                Layout(centred);
                t.Same(Place(upper), "25,125 50x50", "vertical, middle centre: the child centred both ways");
                RectTransform lower = Child(Rect(centred.gameObject), "Lower", 10, 50);
                Canvas.ForceUpdateCanvases();
                t.Same(Place(upper) + " | " + Place(lower), "25,100 50x50 | 25,150 50x50", "an added child is placed in the next update");
                Rect(centred.gameObject).sizeDelta = new Vector2(200, 300);
                Canvas.ForceUpdateCanvases();
                t.Same(Place(upper), "75,100 50x50", "a resized root group lays its children out again");
                UIScene.Destroy(centred.gameObject);

                // A child moved from one group to another: both lay out again.
                HorizontalLayoutGroup from = Group<HorizontalLayoutGroup>("From", 200, 100, 0, false);
                HorizontalLayoutGroup to = Group<HorizontalLayoutGroup>("To", 200, 100, 0, false);
                RectTransform moved = Child(Rect(from.gameObject), "Moved", 10, 50);
                moved.gameObject.AddComponent<LayoutElement>();
                RectTransform stays = Child(Rect(from.gameObject), "Stays", 10, 50);
                Child(Rect(to.gameObject), "There", 10, 50);
                Layout(from);
                Layout(to);
                moved.SetParent(Rect(to.gameObject), false);
                Canvas.ForceUpdateCanvases();
                t.Same(Place(stays) + " | " + Place(moved), "0,0 50x50 | 50,0 50x50", "a moved child: the old group closes up, the new one places it");
                UIScene.Destroy(from.gameObject, to.gameObject);

                // A fitter on a group sizes it to the group's totals first.
                VerticalLayoutGroup sized = Group<VerticalLayoutGroup>("Sized", 100, 20, 10, false);
                sized.padding.top = 5;
                Child(Rect(sized.gameObject), "S1", 10, 50);
                RectTransform s2 = Child(Rect(sized.gameObject), "S2", 10, 50);
                sized.gameObject.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter.FitMode.PreferredSize;
                Canvas.ForceUpdateCanvases();
                t.Same(Rect(sized.gameObject).rect.height + " " + Place(s2), "115 0,65 50x50",
                       "a fitted vertical group: 5 + 50 + 10 + 50 high, the children placed in it");
                UIScene.Destroy(sized.gameObject);

                // Grids of five 100 x 100 cells in a 250 x 300 rect.
                GridLayoutGroup grid = UIScene.Make("Grid", 250, 300).AddComponent<GridLayoutGroup>();
                RectTransform[] cells = new RectTransform[5];
                for (int i = 0; i < 5; i++)
                    cells[i] = Child(Rect(grid.gameObject), "Cell" + i, 0, 0);
                Layout(grid);
                t.Same(Place(cells[0]) + " | " + Place(cells[1]) + " | " + Place(cells[2]) + " | " + Place(cells[4]),
                       "0,0 100x100 | 100,0 100x100 | 0,100 100x100 | 0,200 100x100", "flexible: 2 columns and 3 rows");
                t.Same(grid.minWidth + " " + grid.preferredWidth + " " + grid.minHeight + " " + grid.preferredHeight, "100 300 300 300",
                       "min width one cell, preferred the square root's 3 columns, height the 3 rows");
                grid.startCorner = GridLayoutGroup.Corner.LowerRight;
                Layout(grid);
                t.Same(Place(cells[0]) + " | " + Place(cells[1]) + " | " + Place(cells[2]), "100,200 100x100 | 0,200 100x100 | 100,100 100x100",
                       "start corner 3: the first cell bottom right, the next to its left");
                grid.startCorner = GridLayoutGroup.Corner.UpperLeft;
                grid.startAxis = GridLayoutGroup.Axis.Vertical;
                Layout(grid);
                t.Same(Place(cells[0]) + " | " + Place(cells[1]) + " | " + Place(cells[3]), "0,0 100x100 | 0,100 100x100 | 100,0 100x100",
                       "start axis vertical: the first column filled downwards, then the next");
                grid.constraint = GridLayoutGroup.Constraint.FixedRowCount;
                grid.constraintCount = 2;
                Layout(grid);
                t.Same(grid.minWidth + " " + grid.preferredWidth + " " + grid.preferredHeight, "300 300 200",
                       "two fixed rows: three columns wide, two rows high");
                grid.constraint = GridLayoutGroup.Constraint.Flexible;
                grid.startAxis = GridLayoutGroup.Axis.Horizontal;
                grid.cellSize = new Vector2(0, 100);
                Layout(grid);
                t.Same(Left(cells[4]) + "," + Top(cells[4]) + " " + grid.preferredHeight, "0,0 100",
                       "cell width 0: one row of every child, each at the left edge, and one row high");
                grid.cellSize = new Vector2(100, 100);
                grid.constraint = GridLayoutGroup.Constraint.FixedColumnCount;
                grid.constraintCount = 0;
                t.Same(grid.constraintCount, 1, "a constraint count of 0 stores 1");
                UIScene.Destroy(grid.gameObject);

                // A child destroyed between the calculation and the placement is skipped.
                GridLayoutGroup thinned = UIScene.Make("Thinned", 250, 300).AddComponent<GridLayoutGroup>();
                RectTransform doomed = Child(Rect(thinned.gameObject), "Doomed", 0, 0);
                RectTransform survivor = Child(Rect(thinned.gameObject), "Survivor", 0, 0);
                thinned.CalculateLayoutInputHorizontal();
                KyvexEngine.Object.DestroyImmediate(doomed.gameObject);
                string placed;
                try
                {
                    thinned.SetLayoutHorizontal();
                    thinned.CalculateLayoutInputVertical();
                    thinned.SetLayoutVertical();
                    placed = Place(survivor);
                }
                catch (System.Exception e)
                {
                    placed = e.GetType().Name;
                }
                t.Same(placed, "100,0 100x100", "grid: a child destroyed before the placement is skipped, the others placed");
                UIScene.Destroy(thinned.gameObject);

                LoadedGrid loaded = UIScene.Make("Loaded", 250, 300).AddComponent<LoadedGrid>();
                loaded.constraint = GridLayoutGroup.Constraint.FixedColumnCount;
                loaded.StoreConstraintCount(0);
                RectTransform[] loadedCells = { Child(Rect(loaded.gameObject), "L0", 0, 0), Child(Rect(loaded.gameObject), "L1", 0, 0) };
                Layout(loaded);
                t.Same(loaded.preferredWidth + " " + loaded.preferredHeight + " " + Place(loadedCells[1]), "100 200 0,100 100x100",
                       "a loaded count of 0 is used as 1: one column");
                UIScene.Destroy(loaded.gameObject);

                // The content size fitter.
                RectTransform holder = Rect(UIScene.Make("Holder", 300, 200));
                RectTransform fitted = Child(holder, "Fitted", 30, 120);
                fitted.anchorMin = Vector2.zero;
                fitted.anchorMax = Vector2.one;
                fitted.sizeDelta = Vector2.zero;
                ContentSizeFitter fitter = fitted.gameObject.AddComponent<ContentSizeFitter>();
                Layout(fitter);
                t.Same(fitted.rect.width + "x" + fitted.rect.height, "300x200", "both modes unconstrained: the rect is left alone");
                fitter.horizontalFit = ContentSizeFitter.FitMode.PreferredSize;
                fitter.verticalFit = ContentSizeFitter.FitMode.MinSize;
                Canvas.ForceUpdateCanvases();
                t.Same(fitted.rect.width + "x" + fitted.rect.height, "120x30",
                       "preferred width 120 and min height 30, with stretched anchors, in the next update");

                // The aspect ratio fitter.
                RectTransform parent = Rect(UIScene.Make("Parent", 300, 100));
                RectTransform aspect = Rect(UIScene.Make("Aspect", 100, 80, parent));
                AspectRatioFitter ratio = aspect.gameObject.AddComponent<AspectRatioFitter>();
                ratio.aspectRatio = 2;
                ratio.aspectMode = AspectRatioFitter.AspectMode.WidthControlsHeight;
                t.Same(aspect.rect.width + "x" + aspect.rect.height, "100x50", "width controls height: 50 at once");
                ratio.aspectMode = AspectRatioFitter.AspectMode.FitInParent;
                t.Same(aspect.rect.width + "x" + aspect.rect.height + " at " + aspect.rect.center.x + "," + aspect.rect.center.y,
                       "200x100 at 0,0", "fit in a 300 x 100 parent: 200 x 100, centred");
                ratio.aspectMode = AspectRatioFitter.AspectMode.EnvelopeParent;
                t.Same(aspect.rect.width + "x" + aspect.rect.height, "300x150", "envelope it: 300 x 150");
                ratio.aspectMode = AspectRatioFitter.AspectMode.HeightControlsWidth;
                aspect.anchorMin = aspect.anchorMax = new Vector2(0.5f, 0.5f);
                aspect.sizeDelta = new Vector2(10, 40);
                t.Same(aspect.rect.width + "x" + aspect.rect.height, "80x40", "height controls width, when the rect changes");
                ratio.aspectMode = AspectRatioFitter.AspectMode.WidthControlsHeight;
                foreach (float bad in new[] { 0f, -1f, float.NaN, float.PositiveInfinity })
                {
                    ratio.aspectRatio = bad;
                    aspect.sizeDelta = new Vector2(60, 40);
                    t.Same(aspect.rect.width + "x" + aspect.rect.height, "60x40", "a ratio of " + bad + " is ignored");
                }
                UIScene.Destroy(parent.gameObject, holder.gameObject);

                // The layout element over a priority-0 element of preferred width 120.
                HorizontalLayoutGroup row2 = Group<HorizontalLayoutGroup>("Overridden", 200, 100, 0, false);
                RectTransform labelled = Child(Rect(row2.gameObject), "Label", 10, 120);
                LayoutElement element = labelled.gameObject.AddComponent<LayoutElement>();
                element.preferredWidth = 80;
                Layout(row2);
                t.Same(row2.preferredWidth + " " + labelled.rect.width, "80 80", "a preferred width of 80 wins over the element's 120");
                element.enabled = false;
                Canvas.ForceUpdateCanvases();
                t.Same(labelled.rect.width, 120f, "disabling it lays the group out again in the next update, at 120");
                UIScene.Destroy(row2.gameObject);
            });
        }
    }
}
