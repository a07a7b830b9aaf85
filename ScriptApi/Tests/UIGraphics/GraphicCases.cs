using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUITests
{
    // The graphic's dirty rules, rebuild, material, hit test and
    // cross-fades, and the graphic registry's rows.
    public static class GraphicCases
    {
        // A plain graphic with recorders of its meshes, materials and dirty marks.
        sealed class Probe
        {
            public PlainGraphic graphic;
            public MeshRecorder mesh;
            public MaterialRecorder material;
            public int vertsDirty, materialDirty, layoutDirty;

            public Probe(string name, Transform parent = null)
            {
                GameObject gameObject = UIScene.Make(name, 100, 100, parent);
                mesh = gameObject.AddComponent<MeshRecorder>();
                material = gameObject.AddComponent<MaterialRecorder>();
                graphic = gameObject.AddComponent<PlainGraphic>();
                graphic.RegisterDirtyVerticesCallback(() => ++vertsDirty);
                graphic.RegisterDirtyMaterialCallback(() => ++materialDirty);
                graphic.RegisterDirtyLayoutCallback(() => ++layoutDirty);
            }

            public string Marks()
            {
                string marks = "verts " + vertsDirty + " material " + materialDirty + " layout " + layoutDirty;
                vertsDirty = materialDirty = layoutDirty = 0;
                return marks;
            }

            public string Rebuilds()
            {
                string rebuilds = "meshes " + mesh.calls + " materials " + material.calls;
                mesh.calls = material.calls = 0;
                return rebuilds;
            }
        }

        static string C(Color c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Canvas canvas = UIScene.canvas;
                Probe probe = new Probe("Graphic");
                PlainGraphic graphic = probe.graphic;
                t.Same(graphic.depth, -1, "depth -1 before the canvas drew it");
                UIScene.Rebuild();
                t.Same(probe.Rebuilds(), "meshes 1 materials 1", "the first update builds mesh and material");
                t.Same(probe.mesh.Positions(), "-50,-50 -50,50 50,50 50,-50", "the default quad over the rect");
                t.Same(probe.mesh.Uvs(), "0,0 0,1 1,1 1,0", "with UV 0..1");
                t.Same(probe.mesh.colours[0].a + "," + probe.mesh.colours[0].r, "255,255", "in its colour");
                t.Same(string.Join(",", Array.ConvertAll(probe.mesh.indices, i => i.ToString())), "0,1,2,2,3,0", "two triangles");
                Frames.Tick(1);
                t.That(graphic.depth >= 0, "the canvas placed it: depth " + graphic.depth);
                t.Same(GraphicRegistry.GetGraphicsForCanvas(canvas).Contains(graphic), true, "enabled: registered under its canvas");

                // Colours: the same one marks nothing; alpha alone marks the vertices.
                graphic.color = Color.white;
                t.Same(probe.Marks(), "verts 0 material 0 layout 0", "the same colour marks nothing");
                graphic.color = new Color(1, 1, 1, 0.5f);
                t.Same(probe.Marks(), "verts 1 material 0 layout 0", "a new alpha marks the vertices");
                UIScene.Rebuild();
                t.Same(probe.Rebuilds(), "meshes 1 materials 0", "and the next update rebuilds the mesh only");
                t.Same((int)probe.mesh.colours[0].a, 127, "with the new alpha (0.5 x 255, truncated)");

                // Materials: none set gives the default; a null after one was set marks the material.
                Material own = new Material(Graphic.defaultGraphicMaterial);
                t.Same(Graphic.defaultGraphicMaterial.name, "Default UI Material", "the default UI material");
                t.That(graphic.material == graphic.defaultMaterial, "no material: the default");
                graphic.material = own;
                probe.Marks();
                graphic.material = null;
                t.Same(probe.Marks(), "verts 0 material 1 layout 0", "a null material marks the material");
                t.That(graphic.material == Graphic.defaultGraphicMaterial, "and gives defaultMaterial");
                t.That(graphic.materialForRendering == Graphic.defaultGraphicMaterial, "which it renders with");
                graphic.raycastTarget = false;
                t.Same(probe.Marks(), "verts 0 material 0 layout 0", "raycastTarget marks nothing");
                UIScene.Rebuild();
                probe.Rebuilds();

                // A culled graphic keeps its flags; one rebuild after it is dirtied again.
                graphic.canvasRenderer.cull = true;
                graphic.SetVerticesDirty();
                graphic.SetMaterialDirty();
                UIScene.Rebuild();
                t.Same(probe.Rebuilds(), "meshes 0 materials 0", "a culled graphic rebuilds nothing");
                graphic.canvasRenderer.cull = false;
                UIScene.Rebuild();
                t.Same(probe.Rebuilds(), "meshes 0 materials 0", "nor when un-culled until it is dirtied again");
                graphic.SetVerticesDirty();
                UIScene.Rebuild();
                t.Same(probe.Rebuilds(), "meshes 1 materials 1", "then geometry and the kept material both");

                // Only the pre-render stage rebuilds.
                graphic.SetAllDirty();
                graphic.Rebuild(CanvasUpdate.LatePreRender);
                graphic.Rebuild(CanvasUpdate.Layout);
                t.Same(probe.Rebuilds(), "meshes 0 materials 0", "LatePreRender and the layout stages rebuild nothing");
                graphic.Rebuild(CanvasUpdate.PreRender);
                t.Same(probe.Rebuilds(), "meshes 1 materials 1", "PreRender does");
                UIScene.Rebuild();

                // A rect with a negative side: no population, and not another graphic's geometry.
                Probe negative = new Probe("Negative");
                ((RectTransform)negative.graphic.transform).sizeDelta = new Vector2(100, -10);
                UIScene.Rebuild();
                t.Same(negative.mesh.calls + " " + negative.mesh.vertexCount, "1 0",
                       "a negative height: modifiers still run, on an emptied mesh");

                // Dirty marking of an inactive graphic does nothing.
                negative.graphic.gameObject.SetActive(false);
                negative.Marks();
                negative.graphic.SetAllDirty();
                t.Same(negative.Marks(), "verts 0 material 0 layout 0", "an inactive graphic marks nothing");
                t.Same(GraphicRegistry.GetGraphicsForCanvas(canvas).Contains(negative.graphic), false, "disabled: unregistered");

                // Hit tests: every filter up the hierarchy; groups above one that ignores its parents are not asked.
                Transform blocking = GameObject.Find("Blocking").transform;
                Transform ignoring = GameObject.Find("Ignoring").transform;
                PlainGraphic underIgnoring = UIScene.Add<PlainGraphic>("UnderIgnoring", 10, 10, ignoring);
                PlainGraphic underBlocking = UIScene.Add<PlainGraphic>("UnderBlocking", 10, 10, blocking);
                t.That(underIgnoring.Raycast(Vector2.zero, null), "the blocking group above an ignoring one is not asked");
                t.That(!underBlocking.Raycast(Vector2.zero, null), "a group that blocks no raycasts refuses");
                CanvasGroup blockingGroup = blocking.GetComponent<CanvasGroup>();
                blockingGroup.enabled = false;
                t.That(!underBlocking.Raycast(Vector2.zero, null), "disabled, it still refuses: a group filters whether enabled or not");
                blockingGroup.enabled = true;
                RefusingFilter refusing = blocking.gameObject.AddComponent<RefusingFilter>();
                t.That(!underIgnoring.Raycast(Vector2.zero, null), "other filters above it are still asked");
                KyvexEngine.Object.DestroyImmediate(refusing);
                t.That(graphic.Raycast(Vector2.zero, null), "no filter refuses: the point is accepted");
                graphic.enabled = false;
                t.That(!graphic.Raycast(Vector2.zero, null), "a disabled graphic is never hit");
                graphic.enabled = true;

                // Cross-fades tween the canvas renderer's colour, never color.
                Frames.Tick(2);
                graphic.color = Color.white;
                UIScene.Rebuild();
                graphic.CrossFadeAlpha(0.5f, 0.2f, true);
                Frames.Tick(4);
                t.Same(C(graphic.canvasRenderer.GetColor()), "1,1,1,0.75", "0.1 s of unscaled time into 0.2: half way to 0.5 alpha");
                t.Same(C(graphic.color), "1,1,1,1", "color is not changed");
                graphic.CrossFadeColor(graphic.canvasRenderer.GetColor(), 1, true, true);
                Frames.Tick(6);
                t.Same(C(graphic.canvasRenderer.GetColor()), "1,1,1,0.5", "a fade to the current colour leaves the running one running");
                graphic.CrossFadeColor(new Color(0, 0, 0, 0), 0, true, false, false);
                t.Same(C(graphic.canvasRenderer.GetColor()), "1,1,1,0.5", "neither RGB nor alpha: nothing");
                graphic.CrossFadeColor(new Color(0, 0.5f, 0, 0), 0, true, false);
                t.Same(C(graphic.canvasRenderer.GetColor()), "0,0.5,0,0.5", "RGB only keeps the alpha");

                // The pixel-adjusted rect snaps to pixels on a pixel-perfect canvas only.
                Canvas pixelCanvas = GameObject.Find("PixelCanvas").GetComponent<Canvas>();
                PlainGraphic snapped = UIScene.Add<PlainGraphic>("Snapped", 10.6f, 10, pixelCanvas.transform);
                ((RectTransform)snapped.transform).anchoredPosition = new Vector2(0.3f, 0);
                PlainGraphic plain = UIScene.Add<PlainGraphic>("Unsnapped", 10.6f, 10);
                ((RectTransform)plain.transform).anchoredPosition = new Vector2(0.3f, 0);
                t.Same(UIScene.R(plain.GetPixelAdjustedRect()), "-5.3,-5,10.6,10", "not pixel perfect: the plain rect");
                Rect adjusted = snapped.GetPixelAdjustedRect();
                t.That(adjusted.x != -5.3f && Mathf.Approximately(adjusted.width, Mathf.Round(adjusted.width)),
                       "pixel perfect: snapped to whole pixels, " + UIScene.R(adjusted));
                t.Same(UIScene.V(plain.PixelAdjustPoint(new Vector2(0.3f, 0.7f))), "0.3,0.7", "points too, only when pixel perfect");

                // Moved under an object without a canvas: the cached canvas stays, and the registration with it.
                PlainGraphic mover = UIScene.Add<PlainGraphic>("Mover");
                GameObject outside = new GameObject("Outside", typeof(RectTransform));
                mover.transform.SetParent(outside.transform, false);
                t.That(mover.canvas == canvas, "no canvas above any more: the cached canvas stays");
                t.Same(GraphicRegistry.GetGraphicsForCanvas(canvas).Contains(mover), true, "registered under the old canvas still");
                mover.transform.SetParent(pixelCanvas.transform, false);
                t.That(mover.canvas == pixelCanvas, "under another canvas: that one");
                t.Same(GraphicRegistry.GetGraphicsForCanvas(canvas).Contains(mover) + "," +
                       GraphicRegistry.GetGraphicsForCanvas(pixelCanvas).Contains(mover), "False,True", "and registered there");

                // The registry's rows.
                GameObject loneObject = new GameObject("Lone", typeof(RectTransform));
                Canvas lone = loneObject.AddComponent<Canvas>();
                GameObject otherObject = new GameObject("NeverDrawn", typeof(RectTransform));
                Canvas neverDrawn = otherObject.AddComponent<Canvas>();
                IList<Graphic> empty = GraphicRegistry.GetGraphicsForCanvas(neverDrawn);
                t.Same(empty.Count, 0, "a canvas that never had a graphic: the empty list");
                t.That(ReferenceEquals(empty, GraphicRegistry.GetGraphicsForCanvas(lone)), "the one shared empty list");
                GraphicRegistry.RegisterGraphicForCanvas(lone, graphic);
                GraphicRegistry.RegisterGraphicForCanvas(lone, graphic);
                t.Same(GraphicRegistry.GetGraphicsForCanvas(lone).Count, 1, "registered twice: one entry");
                GraphicRegistry.UnregisterGraphicForCanvas(lone, mover);
                t.Same(GraphicRegistry.GetGraphicsForCanvas(lone).Count, 1, "unregistering one that is not there changes nothing");
                GraphicRegistry.UnregisterGraphicForCanvas(lone, graphic);
                IList<Graphic> emptied = GraphicRegistry.GetGraphicsForCanvas(lone);
                t.Same(emptied.Count, 0, "the last one gone: an empty set");
                t.That(!ReferenceEquals(emptied, empty), "its own set, not the shared empty list");
                t.Same(empty.Count, 0, "the shared empty list stays empty");
                GraphicRegistry.RegisterGraphicForCanvas(null, graphic);
                GraphicRegistry.UnregisterGraphicForCanvas(null, graphic);
                KyvexEngine.Object.DestroyImmediate(otherObject);
                GraphicRegistry.RegisterGraphicForCanvas(neverDrawn, graphic);
                t.Raises<ArgumentNullException>(() => GraphicRegistry.GetGraphicsForCanvas(null), "asking for a null canvas");

                // Disabling clears the renderer and leaves both queues.
                graphic.SetAllDirty();
                probe.Rebuilds();
                graphic.enabled = false;
                UIScene.Rebuild();
                t.Same(probe.Rebuilds(), "meshes 0 materials 0", "a disabled graphic left the rebuild queue");
                t.Same(GraphicRegistry.GetGraphicsForCanvas(canvas).Contains(graphic), false, "and its canvas's set");
            });
        }
    }
}
