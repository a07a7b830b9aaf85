using System;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexEngineTests
{
    // The canvas update registry's stages and queues, and the clipping pass
    // it runs between them. Stage numbers: 0 PreLayout, 1 Layout,
    // 2 PostLayout, 3 PreRender, 4 LatePreRender.
    public static class UIRegistryCases
    {
        static void Same(CaseTable t, Rect actual, Rect expected, string what)
        {
            t.Same(actual.x + "," + actual.y + "," + actual.width + "," + actual.height,
                   expected.x + "," + expected.y + "," + expected.width + "," + expected.height, what);
        }

        static ComponentClipperProbe ClipperOn(GameObject holder) { return HierarchyFixture.Add<ComponentClipperProbe>(holder); }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                CanvasUpdateRegistry registry = CanvasUpdateRegistry.instance;
                UIFixture.Update();
                UIFixture.Take();
                LogFixture.TakeEntries();
                UIFixture.TakeLoggedContexts();

                var a = new ElementProbe("A");
                CanvasUpdateRegistry.RegisterForLayoutRebuild(a);
                CanvasUpdateRegistry.RegisterForLayoutRebuild(a);
                CanvasUpdateRegistry.RegisterForGraphicRebuild(a);
                CanvasUpdateRegistry.RegisterForGraphicRebuild(a);
                UIFixture.Update();
                t.Same(UIFixture.Take(), "A:0 A:1 A:2 A:3 A:4", "registered twice: once per stage");
                UIFixture.Update();
                t.Same(UIFixture.Take(), "", "the queues are empty after an update");

                var gone = new ElementProbe("gone");
                CanvasUpdateRegistry.RegisterForGraphicRebuild(gone);
                gone.destroyed = true;
                var component = HierarchyFixture.Add<ComponentElementProbe>(HierarchyFixture.Make("component"));
                CanvasUpdateRegistry.RegisterForGraphicRebuild(component);
                CanvasUpdateRegistry.RegisterForLayoutRebuild(component);
                UIFixture.DestroyComponent(component);
                UIFixture.Update();
                UIFixture.Update();
                t.Same(UIFixture.Take(), "", "destroyed elements leave the queues unbuilt");

                var root = UIFixture.Rect("depth 0");
                var middle = UIFixture.Rect("depth 1", root);
                var leaf = UIFixture.Rect("depth 2", middle);
                CanvasUpdateRegistry.RegisterForLayoutRebuild(new ElementProbe("d2", leaf));
                CanvasUpdateRegistry.RegisterForLayoutRebuild(new ElementProbe("d0", root));
                CanvasUpdateRegistry.RegisterForLayoutRebuild(new ElementProbe("d1", middle));
                UIFixture.Update();
                t.Same(UIFixture.Take(), "d0:0 d1:0 d2:0 d0:1 d1:1 d2:1 d0:2 d1:2 d2:2", "layout by depth, stage by stage");

                var failing = new ElementProbe("F", middle) { throwIn = CanvasUpdate.Layout };
                CanvasUpdateRegistry.RegisterForLayoutRebuild(failing);
                LogFixture.TakeEntries();
                UIFixture.TakeLoggedContexts();
                UIFixture.Update();
                t.Same(UIFixture.Take(), "F:0 F:1 F:2", "a throw in Layout still gets PostLayout");
                t.That(LogFixture.TakeEntries().Contains("F failed"), "the throw is logged");
                t.Same(UIFixture.TakeLoggedContexts(), middle.GetInstanceID() + "\n", "with the element's transform as context");

                var late = new ElementProbe("late");
                var joiner = new ElementProbe("J") { actIn = CanvasUpdate.Layout };
                joiner.action = () => CanvasUpdateRegistry.RegisterForLayoutRebuild(late);
                CanvasUpdateRegistry.RegisterForLayoutRebuild(joiner);
                UIFixture.Update();
                t.Same(UIFixture.Take(), "J:0 J:1 late:1 J:2 late:2", "a layout registration during layout joins the stage in progress");

                var deferred = new ElementProbe("G");
                var painter = new ElementProbe("P") { actIn = CanvasUpdate.PreRender };
                painter.action = () => CanvasUpdateRegistry.RegisterForGraphicRebuild(deferred);
                CanvasUpdateRegistry.RegisterForGraphicRebuild(painter);
                UIFixture.Update();
                t.Same(UIFixture.Take(), "P:3 P:4", "a graphic registration during the graphic stages waits");
                UIFixture.Update();
                t.Same(UIFixture.Take(), "G:3 G:4", "and is rebuilt in the next update");
                t.Same(LogFixture.TakeEntries(), "", "deferring logs nothing");

                var leaving = new ElementProbe("L");
                var remover = new ElementProbe("R") { actIn = CanvasUpdate.PreRender };
                remover.action = () => CanvasUpdateRegistry.UnregisterFromRebuild(leaving);
                CanvasUpdateRegistry.RegisterForGraphicRebuild(remover);
                CanvasUpdateRegistry.RegisterForGraphicRebuild(leaving);
                UIFixture.Update();
                t.Same(UIFixture.Take(), "R:3 L:3 R:4 L:4", "removal from the queue being walked is refused");
                t.Same(LogFixture.TakeEntries(),
                       "0:Trying to remove L from the rebuild list while its rebuild list is being walked.\n", "and logged once");
                CanvasUpdateRegistry.RegisterForLayoutRebuild(leaving);
                CanvasUpdateRegistry.UnregisterFromRebuild(leaving);
                UIFixture.Update();
                t.Same(UIFixture.Take(), "", "removal outside the stages");

                var resized = new ElementProbe("S");
                var sizer = new ElementProbe("Z") { actIn = CanvasUpdate.Layout };
                sizer.action = () => CanvasUpdateRegistry.RegisterForGraphicRebuild(resized);
                CanvasUpdateRegistry.RegisterForLayoutRebuild(sizer);
                UIFixture.Update();
                t.Same(UIFixture.Take(), "Z:0 Z:1 Z:2 S:3 S:4", "a graphic registration during layout is rebuilt in the same update");
                var relayout = new ElementProbe("Y");
                var drawer = new ElementProbe("D") { actIn = CanvasUpdate.LatePreRender };
                drawer.action = () => CanvasUpdateRegistry.RegisterForLayoutRebuild(relayout);
                CanvasUpdateRegistry.RegisterForGraphicRebuild(drawer);
                UIFixture.Update();
                t.Same(UIFixture.Take(), "D:3 D:4", "a layout registration during the graphic stages waits");
                UIFixture.Update();
                t.Same(UIFixture.Take(), "Y:0 Y:1 Y:2", "for the next update");

                var first = new ClipperProbe("1");
                var broken = new ClipperProbe("2") { fail = true };
                var third = new ClipperProbe("3");
                ClipperRegistry.Register(null);
                ClipperRegistry.Register(first);
                ClipperRegistry.Register(first);
                ClipperRegistry.Register(broken);
                ClipperRegistry.Register(third);
                CanvasUpdateRegistry.RegisterForGraphicRebuild(a);
                UIFixture.Update();
                CanvasUpdateRegistry.RegisterForGraphicRebuild(a);
                UIFixture.Update();
                t.Same(UIFixture.Take(), "clip 1 clip 2 clip 3 A:3 A:4 clip 1 clip 2 clip 3 A:3 A:4",
                       "clipping with empty layout queues; a throwing clipper costs only its own pass, every frame");
                string logged = LogFixture.TakeEntries();
                t.Same((logged.Length - logged.Replace("2 failed", "").Length) / "2 failed".Length, 2, "each throw is logged");
                ClipperRegistry.Unregister(first);
                ClipperRegistry.Unregister(broken);
                ClipperRegistry.Unregister(third);

                // Component clippers clip only under a canvas, on their own
                // object or above; one without (or destroyed) is skipped.
                var canvasObject = HierarchyFixture.Make("canvas");
                HierarchyFixture.Add<Canvas>(canvasObject);
                var underCanvas = ClipperOn(HierarchyFixture.Make("under", canvasObject));
                var onCanvas = ClipperOn(canvasObject);
                var noCanvas = ClipperOn(HierarchyFixture.Make("loose"));
                var destroyedClipper = ClipperOn(HierarchyFixture.Make("dead", canvasObject));
                foreach (var clipper in new[] { noCanvas, underCanvas, destroyedClipper, onCanvas })
                    ClipperRegistry.Register(clipper);
                UIFixture.DestroyComponent(destroyedClipper);
                LogFixture.TakeEntries();
                UIFixture.Update();
                t.Same(UIFixture.Take(), "clip under clip canvas", "clippers without a canvas are skipped");
                t.Same(LogFixture.TakeEntries(), "", "skipping logs nothing");
                foreach (var clipper in new[] { noCanvas, underCanvas, destroyedClipper, onCanvas })
                    ClipperRegistry.Unregister(clipper);

                Same(t, Clipping.RectIntersect(new Rect(0, 0, 10, 10), new Rect(5, 5, 10, 10)), new Rect(5, 5, 5, 5), "overlap");
                Same(t, Clipping.RectIntersect(new Rect(0, 0, 10, 10), new Rect(20, 0, 5, 5)), new Rect(0, 0, 0, 0), "disjoint");
                Same(t, Clipping.RectIntersect(new Rect(0, 0, 10, 10), new Rect(10, 0, 5, 5)), new Rect(10, 0, 0, 5), "touching");
            });
        }
    }
}
