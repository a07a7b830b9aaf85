using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;
using KyvexEngineTests;

namespace KyvexUIEventTests
{
    // The physics raycasters over fixed hit lists, and the graphic
    // raycaster on overlay, camera and world canvases: order, indices,
    // distances, cameras, priorities, reversed and edge-on graphics, the
    // viewport's edges, blocking colliders and a throwing hit test.
    public static class RaycasterCases
    {
        static readonly List<RaycastResult> s_Results = new List<RaycastResult>();

        static PointerEventData At(float x, float y)
        {
            return new PointerEventData(EventSystem.current) { position = new Vector2(x, y) };
        }

        // The raycaster's hits at (x, y), after `before` results of others.
        static List<RaycastResult> Cast(BaseRaycaster raycaster, float x, float y, int before = 0)
        {
            s_Results.Clear();
            for (int i = 0; i < before; i++)
                s_Results.Add(new RaycastResult());
            raycaster.Raycast(At(x, y), s_Results);
            s_Results.RemoveRange(0, before);
            return s_Results;
        }

        static string Indices(List<RaycastResult> results)
        {
            List<string> indices = new List<string>();
            foreach (RaycastResult result in results)
                indices.Add("" + result.index);
            return string.Join(" ", indices.ToArray());
        }

        static Collider Box(string name)
        {
            return new GameObject(name).AddComponent<BoxCollider>();
        }

        static Image Graphic(string name, Canvas canvas, float size, float x = 0, float y = 0)
        {
            return UIScene.Make(name, size, size, canvas.transform, x, y).AddComponent<Image>();
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                new GameObject("Events").AddComponent<EventSystem>();

                // The 3D raycaster.
                GameObject eye = new GameObject("Eye");
                Camera eyeCamera = eye.AddComponent<Camera>();
                PhysicsRaycaster physics = eye.AddComponent<PhysicsRaycaster>();
                t.That(physics.eventCamera == eyeCamera, "the camera on its object");
                Collider b7 = Box("B7"), b2 = Box("B2"), b5 = Box("B5");
                PhysicsHits.Answer(new[] { b7, b2, b5 }, new[] { 7f, 2f, 5f });
                PhysicsHits.TakeQueries();
                List<RaycastResult> hits = Cast(physics, 160, 240, 1);
                t.Same(UIScene.Names(hits), "B2 B5 B7", "hits come nearest first");
                t.Same(Indices(hits), "1 2 3", "their indices continue from the list's count");
                t.Same(PhysicsHits.TakeQueries(), "all " + (1000f - 0.3f) + " -1\n", "one query from the near to the far plane, on every layer");
                t.That(hits.Count == 3 && hits[0].distance == 2 && hits[0].module == physics && hits[0].depth == 0 &&
                       hits[0].sortingLayer == 0 && hits[0].sortingOrder == 0 && hits[0].screenPosition == new Vector2(160, 240),
                       "a hit's distance, module, keys and screen position");
                Ray centre = eyeCamera.ScreenPointToRay(new Vector2(160, 240));
                t.That(hits.Count == 3 && (hits[0].worldNormal - (-centre.direction)).sqrMagnitude < 1e-6f &&
                       (hits[0].worldPosition - centre.GetPoint(2)).sqrMagnitude < 1e-6f,
                       "its point and normal from the physics");
                physics.eventMask = 1 << 8;
                eyeCamera.cullingMask = ~(1 << 8);
                t.Same(physics.finalEventMask, 0, "the event mask and the culling mask share no layer");
                t.Same(Cast(physics, 160, 240).Count, 0, "and nothing is hit");
                t.Same(PhysicsHits.TakeQueries(), "all " + (1000f - 0.3f) + " 0\n", "the query asks for no layer");
                physics.eventMask = -1;
                eyeCamera.cullingMask = -1;
                t.Same(UIScene.CameraNamed("Low Camera").gameObject.AddComponent<PhysicsRaycaster>().depth, -1,
                       "depth: the camera's -1.5 truncated");
                eyeCamera.enabled = false;
                t.Same(Cast(physics, 160, 240).Count, 3, "a disabled camera still casts");
                eyeCamera.enabled = true;
                Object.DestroyImmediate(eyeCamera);
                t.That(eye.GetComponent<Camera>() == null, "the camera could be removed");
                t.That(physics.eventCamera == UIScene.CameraNamed("Main Camera"), "without its camera: the main camera");
                GameObject main = GameObject.Find("Main Camera");
                main.SetActive(false);
                t.That(physics.eventCamera == null, "with neither: no camera");
                t.Same(physics.depth, 0xFFFFFF, "and depth 16777215");
                t.Same(physics.finalEventMask, -1, "and every layer");
                t.Same(Cast(physics, 160, 240).Count, 0, "and nothing is cast");
                main.SetActive(true);
                PhysicsHits.Answer(null, null);

                // The 2D raycaster.
                GameObject eye2D = new GameObject("Eye2D");
                eye2D.AddComponent<Camera>();
                eye2D.transform.position = new Vector3(0, 0, -10);
                Physics2DRaycaster physics2D = eye2D.AddComponent<Physics2DRaycaster>();
                Collider2D sprite = GameObject.Find("Sprites").AddComponent<BoxCollider2D>();
                Collider2D plain = new GameObject("Plain2D").AddComponent<BoxCollider2D>();
                PhysicsHits.Answer2D(new[] { sprite, plain }, new[] { 0.2f, 0.1f });
                PhysicsHits.TakeQueries();
                hits = Cast(physics2D, 160, 240, 2);
                t.Same(UIScene.Names(hits), "Sprites Plain2D", "2D hits keep the query's order");
                t.Same(Indices(hits), "2 3", "with continuing indices");
                t.Same(PhysicsHits.TakeQueries(), "all2D " + (1000f - 0.3f) + " -1\n", "one 2D query at every depth");
                t.That(hits.Count == 2 && Mathf.Abs(hits[0].distance - 13) < 1e-4f && Mathf.Abs(hits[1].distance - 10) < 1e-4f,
                       "distances from the camera to the hit transforms");
                t.That(hits.Count == 2 && hits[0].sortingLayer == 222 && hits[0].sortingOrder == 3,
                       "a hit takes its sprite renderer's sorting layer and order");
                t.That(hits.Count == 2 && hits[1].sortingLayer == 0 && hits[1].sortingOrder == 0 && hits[1].depth == 0,
                       "without a sprite renderer: 0 and 0");
                t.That(hits.Count == 2 && hits[0].worldPosition.z == 0 && hits[0].worldNormal.z == 0, "2D points and normals lie in z = 0");
                PhysicsHits.Answer2D(null, null);

                // The graphic raycaster of an overlay canvas.
                Canvas canvas = UIScene.canvas;
                GraphicRaycaster overlay = canvas.gameObject.AddComponent<GraphicRaycaster>();
                canvas.sortingOrder = 4;
                Image back = Graphic("Back", canvas, 100);
                Image front = Graphic("Front", canvas, 60);
                Graphic("Edge", canvas, 40, 140, 0);
                Image silent = Graphic("Silent", canvas, 100);
                silent.raycastTarget = false;
                Frames.Tick(1);
                t.That(overlay.eventCamera == null, "an overlay canvas has no event camera");
                t.Same(overlay.sortOrderPriority, 4, "its sort order priority is its sorting order");
                t.Same(overlay.renderOrderPriority, canvas.renderOrder, "its render order priority its render order");
                overlay.blockingObjects = GraphicRaycaster.BlockingObjects.All;
                PhysicsHits.TakeQueries();
                hits = Cast(overlay, 160, 240, 2);
                t.Same(UIScene.Names(hits), "Front Back", "the front-drawn graphic first; one without raycasts left out");
                t.Same(Indices(hits), "2 3", "indices continue from the list's count");
                t.Same(PhysicsHits.TakeQueries(), "", "nothing blocks on an overlay canvas");
                t.That(hits.Count == 2 && hits[0].distance == 0 && hits[1].distance == 0, "overlay hits are at distance 0");
                t.That(hits.Count == 2 && hits[0].depth == front.depth && front.depth > back.depth, "a hit's depth is its graphic's");
                t.That(hits.Count == 2 && hits[0].sortingLayer == 0 && hits[0].sortingOrder == 4, "hits carry the canvas's sorting order");
                t.That(hits.Count == 2 && hits[0].module == overlay && hits[0].worldPosition == Vector3.zero &&
                       hits[0].worldNormal == Vector3.zero, "the module, and no world position or normal");
                overlay.blockingObjects = GraphicRaycaster.BlockingObjects.None;

                front.transform.localRotation = Quaternion.Euler(0, 180, 0);
                t.Same(UIScene.Names(Cast(overlay, 160, 240)), "Back", "a reversed graphic is left out");
                overlay.ignoreReversedGraphics = false;
                t.Same(UIScene.Names(Cast(overlay, 160, 240)), "Front Back", "and counted when reversed graphics are not ignored");
                overlay.ignoreReversedGraphics = true;
                front.transform.localRotation = Quaternion.identity;

                t.Same(UIScene.Names(Cast(overlay, 320, 240)), "Edge", "the right screen edge is tested");
                t.Same(UIScene.Names(Cast(overlay, 320.5f, 240)), "", "past it nothing is");
                t.Same(UIScene.Names(Cast(overlay, 160, -0.5f)), "", "nor below the bottom edge");

                // A hit test that throws: a logged miss, and no stale hits after it.
                Image broken = Graphic("Broken", canvas, 100);
                broken.sprite = UIScene.assets.orphan;
                broken.eventAlphaThreshold = 0.5f;
                Frames.Tick(1);
                EngineLog.Clear();
                t.Same(UIScene.Names(Cast(overlay, 160, 240)), "Front Back", "a throwing hit test is a miss; the others still hit");
                t.That(EngineLog.Text().Contains("NullReferenceException"), "and its exception is logged: " + EngineLog.Text());
                GraphicRaycaster orphan = UIScene.CanvasNamed("OrphanCanvas").gameObject.AddComponent<GraphicRaycaster>();
                t.Same(UIScene.Names(Cast(orphan, 160, 240)), "", "the next raycast, of an empty canvas, finds nothing stale");
                List<Graphic> found = new List<Graphic>();
                GraphicRaycaster.Raycast(canvas, null, new Vector2(160, 240), found);
                t.Same(found.Count, 2, "the static raycast: the two graphics that hit");
                UIScene.Destroy(broken.gameObject);

                // A camera canvas without a camera acts as overlay; one with its camera does not.
                t.That(orphan.eventCamera == null, "a camera canvas without a camera has no event camera");
                t.Same(orphan.sortOrderPriority, UIScene.CanvasNamed("OrphanCanvas").sortingOrder, "and the overlay priorities");
                Graphic("OrphanGraphic", UIScene.CanvasNamed("OrphanCanvas"), 100);
                Frames.Tick(1);
                hits = Cast(orphan, 160, 240);
                t.That(hits.Count == 1 && hits[0].distance == 0, "its hits are at distance 0");
                Canvas cameraCanvas = UIScene.CanvasNamed("CameraCanvas");
                GraphicRaycaster byCamera = cameraCanvas.gameObject.AddComponent<GraphicRaycaster>();
                t.That(byCamera.eventCamera == UIScene.CameraNamed("Event Camera"), "a camera canvas's event camera is its camera");
                t.Same(byCamera.sortOrderPriority, int.MinValue, "and it has no sort order priority");
                t.Same(byCamera.renderOrderPriority, int.MinValue, "nor render order priority");
                Graphic("CameraGraphic", cameraCanvas, 100);
                cameraCanvas.sortingLayerID = 222;
                Frames.Tick(1);
                hits = Cast(byCamera, 160, 240);
                t.That(hits.Count == 1 && hits[0].sortingLayer == 222,
                       "hits carry the canvas's sorting layer ID (222), not its value (2)");
                t.That(hits.Count == 1 && Mathf.Abs(hits[0].distance - (50 - 0.3f)) < 1e-3f,
                       "its hit lies at the plane distance, along the ray from the near plane: " + (hits.Count > 0 ? "" + hits[0].distance : "none"));

                // A world canvas without a camera uses the main camera; blocking colliders.
                Canvas world = UIScene.CanvasNamed("WorldCanvas");
                GraphicRaycaster inWorld = world.gameObject.AddComponent<GraphicRaycaster>();
                t.That(inWorld.eventCamera == UIScene.CameraNamed("Main Camera"), "a world canvas without a camera: the main camera");
                Image panel = Graphic("Panel", world, 10);
                Frames.Tick(1);
                hits = Cast(inWorld, 160, 240);
                t.That(hits.Count == 1 && Mathf.Abs(hits[0].distance - (10 - 0.3f)) < 1e-3f,
                       "the world hit 10 m from the camera, 9.7 m from the near plane");
                float panelDistance = hits.Count == 1 ? hits[0].distance : 0;
                float reach = 1000f - 0.3f;
                Collider wall = Box("Wall");
                Collider2D flat = new GameObject("Flat").AddComponent<BoxCollider2D>();
                var blocking = new[]
                {
                    new { mode = GraphicRaycaster.BlockingObjects.ThreeD, at3D = 15f, at2D = -1f, hit = true, what = "a 3D collider behind" },
                    new { mode = GraphicRaycaster.BlockingObjects.ThreeD, at3D = panelDistance, at2D = -1f, hit = false, what = "a 3D collider as near" },
                    new { mode = GraphicRaycaster.BlockingObjects.ThreeD, at3D = 5f, at2D = -1f, hit = false, what = "a 3D collider in front" },
                    new { mode = GraphicRaycaster.BlockingObjects.TwoD, at3D = 5f, at2D = 0.5f, hit = true, what = "2D only: a 2D collider behind" },
                    new { mode = GraphicRaycaster.BlockingObjects.TwoD, at3D = -1f, at2D = 0.001f, hit = false, what = "a 2D collider in front" },
                    new { mode = GraphicRaycaster.BlockingObjects.All, at3D = 5f, at2D = 0.5f, hit = false, what = "all: the nearer of the two" },
                    new { mode = GraphicRaycaster.BlockingObjects.All, at3D = 50f, at2D = 0.005f, hit = false, what = "all: the nearer 2D one" },
                    new { mode = GraphicRaycaster.BlockingObjects.None, at3D = 5f, at2D = 0.001f, hit = true, what = "none: colliders never block" },
                };
                foreach (var row in blocking)
                {
                    inWorld.blockingObjects = row.mode;
                    PhysicsHits.Answer(row.at3D < 0 ? new Collider[0] : new[] { wall }, new[] { row.at3D });
                    PhysicsHits.Answer2D(row.at2D < 0 ? new Collider2D[0] : new[] { flat }, new[] { row.at2D });
                    t.Same(Cast(inWorld, 160, 240).Count == 1, row.hit, row.what);
                }
                PhysicsHits.TakeQueries();
                inWorld.blockingObjects = GraphicRaycaster.BlockingObjects.All;
                Cast(inWorld, 160, 240);
                t.Same(PhysicsHits.TakeQueries(), "closest " + reach + " -1\nclosest2D " + reach + " -1\n",
                       "blocking asks along the ray from the near to the far plane, with the blocking mask");
                PhysicsHits.Answer(null, null);
                PhysicsHits.Answer2D(null, null);
                inWorld.blockingObjects = GraphicRaycaster.BlockingObjects.None;
                inWorld.ignoreReversedGraphics = false;
                panel.transform.localRotation = Quaternion.Euler(0, 90, 0);
                t.Same(Cast(inWorld, 160, 240).Count, 0, "an edge-on graphic is skipped");
                panel.transform.localRotation = Quaternion.Euler(0, 180, 0);
                t.Same(Cast(inWorld, 160, 240).Count, 1, "a reversed one counts when reversed graphics are not ignored");

                // The stored raycaster (former names).
                GraphicRaycaster stored = UIScene.Child("Assets", "StoredRaycaster").GetComponent<GraphicRaycaster>();
                t.That(!stored.ignoreReversedGraphics, "ignoreReversedGraphics loads into m_IgnoreReversedGraphics");
                t.Same(stored.blockingObjects, GraphicRaycaster.BlockingObjects.All, "blockingObjects loads into m_BlockingObjects");
                t.That(new GameObject("Fresh", typeof(RectTransform)).AddComponent<GraphicRaycaster>().ignoreReversedGraphics,
                       "a new raycaster ignores reversed graphics");
            });
        }
    }
}
