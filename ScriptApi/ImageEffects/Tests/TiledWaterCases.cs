using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // The tiled water family: quality and keywords, tiles, the direction
    // feed, the keyword toggle and the tiled planar reflection, on real
    // renders of WaterScene's red cube above the water plane.
    public static class TiledWaterCases
    {
        const string kReflectionCameraName = " Reflection Camera for ";

        // A tiled water parent with the base and the reflection, and two
        // tiles side by side on the water layer, under the scene's eye.
        sealed class TiledWater : IDisposable
        {
            public readonly GameObject root;
            public readonly TiledWaterBase waterBase;
            public readonly TiledWaterReflection reflection;
            public readonly Material material;

            public TiledWater(WaterScene scene)
            {
                scene.water.SetActive(false);
                material = new Material(Fixture.Find("Water/Tiled Water"));
                material.SetColor("_BaseColor", new Color(0.8f, 0.8f, 0.8f, 1));
                root = new GameObject("Tiled Water");
                waterBase = root.AddComponent<TiledWaterBase>();
                waterBase.tileMaterial = material;
                reflection = root.AddComponent<TiledWaterReflection>();
                foreach (float x in new[] { -5f, 5f })
                {
                    GameObject tile = WaterScene.Surface("Tile", material);
                    tile.layer = 4;
                    tile.transform.parent = root.transform;
                    tile.transform.position = new Vector3(x, 0, 0);
                    tile.AddComponent<TiledWaterTile>();
                }
                Frames.Tick(1);  // Start: the tiles find their components
            }

            public void Dispose() { Object.DestroyImmediate(root); }
        }

        static Color32 Shade(float factor)
        {
            byte v = (byte)Math.Round(0.8f * factor * 255);
            return new Color32(v, v, v, 255);
        }

        static bool Near(Color32 a, Color32 b) { return Math.Abs(a.r - b.r) <= 2 && Math.Abs(a.g - b.g) <= 2 && Math.Abs(a.b - b.b) <= 2; }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                // Quality: the shader's maximum level of detail, seen as the
                // sub-shader a flat tile draws with.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                using (TiledWater tiled = new TiledWater(scene))
                {
                    tiled.reflection.enabled = false;  // the flat keyword
                    int[,] levels = { { 2, 100 }, { 5, 100 }, { 1, 75 }, { 0, 50 }, { -1, 50 } };
                    for (int i = 0; i < levels.GetLength(0); ++i)
                    {
                        tiled.waterBase.detailLevel = (TiledWaterQuality)levels[i, 0];
                        tiled.waterBase.ApplyQuality();
                        Color32 drawn = WaterScene.Probe(tiled.material);
                        t.That(Near(drawn, Shade(levels[i, 1] / 100f)),
                               "detail level " + levels[i, 0] + " draws the sub-shader of " + levels[i, 1] + "%: " + drawn);
                    }
                    t.Same(TiledWaterBase.LevelOfDetail(TiledWaterQuality.Moderate), 301, "Moderate is level 301");
                    t.Same(TiledWaterBase.LevelOfDetail((TiledWaterQuality)7), 501, "above Fine is level 501");
                    t.Same(TiledWaterBase.LevelOfDetail((TiledWaterQuality)(-3)), 201, "below Coarse is level 201");
                    tiled.waterBase.detailLevel = TiledWaterQuality.Fine;
                    tiled.waterBase.ApplyQuality();

                    // Disabling the reflection switched to the flat keyword;
                    // enabling it draws the reflective one.
                    tiled.reflection.enabled = true;
                    t.That(!Near(WaterScene.Probe(tiled.material), Shade(1)), "the reflective keyword mixes in the reflection");
                    tiled.reflection.enabled = false;
                    t.That(Near(WaterScene.Probe(tiled.material), Shade(1)), "disabled: the flat keyword");
                }

                // Depth feature: on with depth targets (and the drawing camera
                // then renders depth); off for good without them.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                using (TiledWater tiled = new TiledWater(scene))
                {
                    Frames.Tick(1);
                    t.Same(WaterScene.ProbeKeywords("Hidden/Water Depth Keyword Probe"), "on", "with depth targets the depth keyword is on");
                    scene.camera.Render();
                    t.That((scene.camera.depthTextureMode & DepthTextureMode.Depth) != 0, "a camera drawing a tile renders depth");
                    EffectDevice.supportsFormat = format => format != RenderTextureFormat.Depth;
                    try
                    {
                        Frames.Tick(1);
                        t.Same(tiled.waterBase.depthFeature, false, "without depth targets the feature turns off at the next Update");
                        t.Same(WaterScene.ProbeKeywords("Hidden/Water Depth Keyword Probe"), "off", "and the depth-off keyword is on");
                    }
                    finally { EffectDevice.Reset(); }
                    Frames.Tick(1);
                    t.Same(tiled.waterBase.depthFeature, false, "it stays off");
                }

                // Tiles find their components on the parent, or on themselves
                // when they have none.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                using (TiledWater tiled = new TiledWater(scene))
                {
                    TiledWaterTile child = tiled.root.transform.GetChild(0).GetComponent<TiledWaterTile>();
                    t.That(child.reflectionSource == tiled.reflection && child.baseComponent == tiled.waterBase, "a child tile finds its parent's");
                    GameObject single = new GameObject("Single Tile");
                    TiledWaterReflection ownReflection = single.AddComponent<TiledWaterReflection>();
                    TiledWaterTile root = single.AddComponent<TiledWaterTile>();
                    root.FindComponents();
                    t.That(root.reflectionSource == ownReflection && root.baseComponent == single.GetComponent<TiledWaterBase>(),
                           "a root tile finds them on itself");
                    Object.DestroyImmediate(single);
                }

                // The keyword toggle follows its enabled state from Awake on,
                // and brings a base.
                {
                    GameObject on = new GameObject("Toggle On");
                    TiledWaterKeywordToggle toggle = on.AddComponent<TiledWaterKeywordToggle>();
                    t.That(on.GetComponent<TiledWaterBase>() != null, "the toggle brings a base");
                    t.Same(WaterScene.ProbeKeywords("Hidden/Water Toggle Keyword Probe"), "on", "enabled at load: the toggle-on keyword");
                    GameObject off = new GameObject("Toggle Off");
                    off.SetActive(false);
                    off.AddComponent<TiledWaterKeywordToggle>().enabled = false;
                    off.SetActive(true);
                    t.Same(WaterScene.ProbeKeywords("Hidden/Water Toggle Keyword Probe"), "off", "disabled at load: the toggle-off keyword");
                    toggle.enabled = false;
                    toggle.enabled = true;
                    t.Same(WaterScene.ProbeKeywords("Hidden/Water Toggle Keyword Probe"), "on", "enabling sets toggle-on again");
                    Object.DestroyImmediate(on);
                    Object.DestroyImmediate(off);
                }

                // The direction feed: nothing without a source, the source's
                // forward axis with one.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                using (TiledWater tiled = new TiledWater(scene))
                {
                    tiled.material.SetVector("_WaveDirection", new Vector4(1, 2, 3, 4));
                    TiledWaterDirectionFeed feed = tiled.root.AddComponent<TiledWaterDirectionFeed>();
                    Frames.Tick(1);
                    t.Same(tiled.material.GetVector("_WaveDirection").ToString(), new Vector4(1, 2, 3, 4).ToString(),
                           "no source: the direction is untouched");
                    feed.directionSource = scene.eye.transform;
                    Frames.Tick(1);
                    Vector3 forward = scene.eye.transform.forward;
                    t.Same(tiled.material.GetVector("_WaveDirection").ToString(), new Vector4(forward.x, forward.y, forward.z, 0).ToString(),
                           "the source's forward axis");
                }

                // The reflection: no layers show only the background colour;
                // at most one render per camera and frame however many tiles;
                // two cameras in turn into the one texture.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                using (TiledWater tiled = new TiledWater(scene))
                {
                    scene.camera.Render();
                    Camera helper = GameObject.Find("Tiled Water" + kReflectionCameraName + "Eye").GetComponent<Camera>();
                    t.That(helper != null, "the reflection camera is named after the water and the camera");
                    RenderTexture texture = helper.targetTexture;
                    t.That(texture.width == 32 && texture.height == 32, "half the camera's size: " + texture.width + " x " + texture.height);
                    t.That(tiled.material.GetTexture("_ReflectionTex") == texture, "the material gets the helper's texture");
                    t.That(Fixture.Get(tiled.reflection, "tileMaterial") == (object)tiled.material, "Start takes the base's material");
                    bool allBackground = true;
                    foreach (Color32 c in Fixture.Read(texture))
                        allBackground &= Math.Abs(c.r - 128) <= 1 && Math.Abs(c.g - 128) <= 1 && Math.Abs(c.b - 128) <= 1;
                    t.That(allBackground, "reflected layers 0: only the background colour");

                    tiled.reflection.reflectedLayers = ~0;
                    WillRenderRecorder seen = scene.red.AddComponent<WillRenderRecorder>();
                    Frames.Tick(1);  // LateUpdate forgets the cameras reflected
                    scene.camera.Render();
                    t.Same(seen.Count("Tiled Water" + kReflectionCameraName), 1, "two tiles, one reflection render");
                    t.That(WaterScene.Has(Fixture.Read(texture), WaterScene.IsRed), "the red cube is reflected");
                    // The helper sees each point where the eye sees its mirror
                    // image through the clip plane, clipOffset above the
                    // surface (y = 0), so nothing at the water line shows a seam.
                    Vector3 above = new Vector3(1, 2, 3);
                    float mirrorY = 2 * tiled.reflection.clipOffset - above.y;
                    Vector3 seenByHelper = helper.worldToCameraMatrix.MultiplyPoint(above);
                    Vector3 seenByEye = scene.camera.worldToCameraMatrix.MultiplyPoint(new Vector3(1, mirrorY, 3));
                    t.That(Vector3.Distance(seenByHelper, seenByEye) < 1e-4f,
                           "mirrored through the clip plane: " + seenByHelper + " against " + seenByEye);
                    scene.camera.Render();
                    t.Same(seen.Count("Tiled Water" + kReflectionCameraName), 1, "the same camera in the same frame: no render again");

                    GameObject secondEye = new GameObject("Second Eye");
                    Camera second = secondEye.AddComponent<Camera>();
                    second.enabled = false;
                    second.targetTexture = scene.target;
                    secondEye.transform.position = new Vector3(3, 2, -6);
                    secondEye.transform.eulerAngles = new Vector3(20, -20, 0);
                    second.Render();
                    t.Same(seen.Count("Tiled Water" + kReflectionCameraName), 2, "a second camera in the frame is reflected too");
                    t.That(tiled.material.GetTexture("_ReflectionTex") == texture, "into the same texture");
                    t.Same(GameObject.Find("Tiled Water" + kReflectionCameraName + "Second Eye"), null, "by the same helper camera");
                    t.That(WaterScene.IsRed(WaterScene.Probe(RedQuad())), "culling is not inverted after the reflection");
                    Object.DestroyImmediate(secondEye);
                }

                // The oblique projection: a zero x or y of the clip plane
                // takes sign 0 for it.
                {
                    Matrix4x4 projection = Matrix4x4.Perspective(60, 1, 0.3f, 100);
                    foreach (Vector4 plane in new[] { new Vector4(0, 0.6f, -0.8f, 1.5f), new Vector4(0.3f, 0, -1, 2), new Vector4(0, 0, -1, 1) })
                    {
                        Matrix4x4 oblique = TiledWaterReflection.ObliqueProjection(projection, plane);
                        Vector4 q = projection.inverse * new Vector4(SignOf(plane.x), SignOf(plane.y), 1, 1);
                        Vector4 s = plane * (2.0f / Vector4.Dot(plane, q));
                        t.That(oblique.GetRow(2) == s - projection.GetRow(3), "plane " + plane + ": row 2 is the scaled plane less row 3");
                        t.That(oblique.GetRow(0) == projection.GetRow(0) && oblique.GetRow(3) == projection.GetRow(3), "plane " + plane + ": other rows kept");
                    }
                    t.Same(TiledWaterReflection.Sign(0) + " " + TiledWaterReflection.Sign(-2) + " " + TiledWaterReflection.Sign(0.5f), "0 -1 1", "Sign");
                }
            });
        }

        // The sign with 0 for 0, as the oblique projection needs it.
        static float SignOf(float a) { return a > 0 ? 1 : a < 0 ? -1 : 0; }

        static Material RedQuad()
        {
            Material red = new Material(Fixture.Find("Hidden/Water Test Colour"));
            red.SetColor("_Color", new Color(1, 0, 0, 1));
            return red;
        }
    }
}
