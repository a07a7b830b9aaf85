using System;
using KyvexEngine;
using Object = KyvexEngine.Object;
using KyvexEngine.ImageEffects;
using KyvexEngineTests;

namespace KyvexImageEffectsTests
{
    // A water scene made in code: a 10 x 10 water surface at y = 0 facing up,
    // a red cube above it, a blue cube below it, and a scene camera looking
    // at the water from above into a 64 x 64 target. Everything it makes is
    // destroyed by Dispose.
    public sealed class WaterScene : IDisposable
    {
        public readonly GameObject water, red, blue, eye;
        public readonly Camera camera;
        public readonly Material waterMaterial;
        public readonly RenderTexture target;

        public WaterScene(string waterShader)
        {
            waterMaterial = new Material(Fixture.Find(waterShader));
            water = Surface("Water", waterMaterial);
            water.layer = 4;  // the water layer, which auxiliary cameras never draw
            red = Cube("Red", new Vector3(0, 1, 0), new Color(1, 0, 0, 1));
            blue = Cube("Blue", new Vector3(0, -1.5f, 0), new Color(0, 0, 1, 1));
            eye = new GameObject("Eye");
            camera = eye.AddComponent<Camera>();
            camera.enabled = false;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 0, 0, 1);
            camera.fieldOfView = 60;
            eye.transform.position = new Vector3(0, 1, -6);
            eye.transform.eulerAngles = new Vector3(15, 0, 0);
            target = new RenderTexture(64, 64, 16);
            target.filterMode = FilterMode.Point;
            camera.targetTexture = target;
        }

        // A flat quad in the x-z plane, facing +y, side 10 (a cube primitive
        // given that mesh).
        public static GameObject Surface(string name, Material material)
        {
            GameObject surface = GameObject.CreatePrimitive(PrimitiveType.Cube);
            surface.name = name;
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(-5, 0, -5), new Vector3(-5, 0, 5), new Vector3(5, 0, 5), new Vector3(5, 0, -5) };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            surface.GetComponent<MeshFilter>().sharedMesh = mesh;
            surface.GetComponent<Renderer>().sharedMaterial = material;
            return surface;
        }

        static GameObject Cube(string name, Vector3 position, Color colour)
        {
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            cube.name = name;
            cube.transform.position = position;
            cube.GetComponent<MeshFilter>().sharedMesh = CubeMesh();
            Material material = new Material(Fixture.Find("Hidden/Water Test Colour"));
            material.SetColor("_Color", colour);
            cube.GetComponent<Renderer>().sharedMaterial = material;
            return cube;
        }

        // The unit cube, each face wound clockwise seen from outside.
        static Mesh CubeMesh()
        {
            Vector3[] corners = new Vector3[8];
            for (int i = 0; i < 8; ++i)
                corners[i] = new Vector3((i & 1) != 0 ? 0.5f : -0.5f, (i & 2) != 0 ? 0.5f : -0.5f, (i & 4) != 0 ? 0.5f : -0.5f);
            Mesh mesh = new Mesh();
            mesh.vertices = corners;
            mesh.triangles = new int[] {
                0, 2, 3, 0, 3, 1,  // -z
                5, 7, 6, 5, 6, 4,  // +z
                4, 6, 2, 4, 2, 0,  // -x
                1, 3, 7, 1, 7, 5,  // +x
                2, 6, 7, 2, 7, 3,  // +y
                4, 0, 1, 4, 1, 5   // -y
            };
            return mesh;
        }

        // The target's pixel under the world point, as the scene camera sees it.
        public static Color32 PixelAt(Color32[] pixels, int size, Camera camera, Vector3 world)
        {
            Vector3 viewport = camera.WorldToViewportPoint(world);
            int x = Math.Min(size - 1, Math.Max(0, (int)(viewport.x * size)));
            int y = Math.Min(size - 1, Math.Max(0, (int)(viewport.y * size)));
            return pixels[x + y * size];
        }

        public static bool Has(Color32[] pixels, Func<Color32, bool> test)
        {
            foreach (Color32 pixel in pixels)
                if (test(pixel))
                    return true;
            return false;
        }

        // The colour a quad drawn with the material shows (under the global
        // keywords as they are now), seen by a camera of its own far away.
        public static Color32 Probe(Material material)
        {
            const int kProbeLayer = 9;
            GameObject quad = Surface("Probe", material);
            quad.layer = kProbeLayer;
            quad.transform.position = new Vector3(1000, 1000, 1000);
            GameObject holder = new GameObject("Probe Camera");
            Camera probe = holder.AddComponent<Camera>();
            probe.enabled = false;
            probe.cullingMask = 1 << kProbeLayer;
            probe.clearFlags = CameraClearFlags.SolidColor;
            probe.backgroundColor = new Color(0, 0, 0, 1);
            holder.transform.position = new Vector3(1000, 1002, 1000);
            holder.transform.eulerAngles = new Vector3(90, 0, 0);
            RenderTexture target = Fixture.Target(8, 8);
            probe.targetTexture = target;
            probe.Render();
            Color32 centre = Fixture.Read(target)[4 + 4 * 8];
            Object.DestroyImmediate(holder);
            Object.DestroyImmediate(quad);
            Object.DestroyImmediate(target);
            return centre;
        }

        // Which of a keyword pair a probe shader shows: "on", "off" or the colour.
        public static string ProbeKeywords(string probeShader)
        {
            Material material = new Material(Fixture.Find(probeShader));
            Color32 c = Probe(material);
            Object.DestroyImmediate(material);
            if (c.r > 200 && c.g < 40)
                return "on";
            return c.g > 200 && c.r < 40 ? "off" : c.ToString();
        }

        // Live objects, hidden ones too, whose names start with the prefix.
        public static int CountObjects(string prefix) { return ObjectCounter.Named(prefix); }

        public static bool IsRed(Color32 c) { return c.r > 200 && c.g < 40 && c.b < 40; }
        public static bool IsBlue(Color32 c) { return c.b > 200 && c.r < 40 && c.g < 40; }

        public void Dispose()
        {
            foreach (GameObject o in new[] { water, red, blue, eye })
                if (o)
                    Object.DestroyImmediate(o);
            Object.DestroyImmediate(target);
        }
    }

    // Records, for each camera that is about to draw its object, the
    // camera's name and the pixel light count at that moment.
    public class WillRenderRecorder : MonoBehaviour
    {
        public string seen = "";
        public void OnWillRenderObject()
        {
            seen += Camera.current.name + " lights " + QualitySettings.pixelLightCount + "\n";
        }

        public int Count(string cameraNamePrefix)
        {
            int count = 0;
            foreach (string line in seen.Split('\n'))
                if (line.StartsWith(cameraNamePrefix, StringComparison.Ordinal))
                    ++count;
            return count;
        }
    }

    // PlanarWater and WaterScrollAnimator on real renders.
    public static class WaterCases
    {
        static RenderTexture MaterialTexture(Material material, string property) { return (RenderTexture)material.GetTexture(property); }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                // Reflection and refraction: each texture shows only its own
                // side of the plane.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                {
                    PlanarWater water = scene.water.AddComponent<PlanarWater>();
                    water.targetSize = 64;
                    scene.camera.Render();
                    RenderTexture reflection = MaterialTexture(scene.waterMaterial, "_ReflectionTex");
                    RenderTexture refraction = MaterialTexture(scene.waterMaterial, "_RefractionTex");
                    t.That(reflection != null && refraction != null, "both textures reach the material");
                    if (reflection != null && refraction != null)
                    {
                        Color32[] reflected = Fixture.Read(reflection);
                        Color32[] refracted = Fixture.Read(refraction);
                        Color32 mirrored = WaterScene.PixelAt(reflected, 64, scene.camera, new Vector3(0, -1, 0));
                        t.That(WaterScene.IsRed(mirrored), "the red cube's mirror image is red: " + mirrored);
                        t.That(!WaterScene.Has(reflected, WaterScene.IsBlue), "nothing below the plane is reflected");
                        Color32 below = WaterScene.PixelAt(refracted, 64, scene.camera, new Vector3(0, -1.5f, 0));
                        t.That(WaterScene.IsBlue(below), "the blue cube shows through: " + below);
                        t.That(!WaterScene.Has(refracted, WaterScene.IsRed), "nothing above the plane is refracted");
                    }
                    // The refractive technique draws half of each.
                    Color32 drawn = WaterScene.PixelAt(Fixture.Read(scene.target), 64, scene.camera, new Vector3(0, -1, 0));
                    t.That(drawn.r > 80 && drawn.b > 80 && drawn.g < 40, "the water shows the refractive mix: " + drawn);
                }

                // A reflection-only shader: reflection alone, reflective keyword.
                using (WaterScene scene = new WaterScene("Hidden/Reflective Water"))
                {
                    PlanarWater water = scene.water.AddComponent<PlanarWater>();
                    water.targetSize = 64;
                    scene.camera.Render();
                    t.Same(water.EffectiveWaterMode(), 1, "requested 2 under a reflection-only tag gives mode 1");
                    t.That(MaterialTexture(scene.waterMaterial, "_ReflectionTex") != null, "the reflection is rendered");
                    t.That(MaterialTexture(scene.waterMaterial, "_RefractionTex") == null, "no refraction is rendered");
                    t.Same(WaterScene.CountObjects("Water Refraction Camera "), 0, "no refraction camera is made");
                    Color32 drawn = WaterScene.PixelAt(Fixture.Read(scene.target), 64, scene.camera, new Vector3(0, -1, 0));
                    t.That(WaterScene.IsRed(drawn), "the reflective keyword draws the pure reflection: " + drawn);
                }

                // No render textures, or no tag: flat, no auxiliary cameras.
                using (WaterScene scene = new WaterScene("Hidden/Water Test Colour"))
                {
                    PlanarWater water = scene.water.AddComponent<PlanarWater>();
                    scene.camera.Render();
                    t.Same(water.DetectHardwareWaterMode(), 0, "a shader without the mode tag gives mode 0");
                    t.Same(WaterScene.CountObjects("Water Reflection Camera "), 0, "mode 0 makes no cameras");
                    t.Same(WaterScene.Probe(new Material(Fixture.Find("Water/Planar Water"))).ToString(),
                           new Color32(43, 117, 148, 255).ToString(), "mode 0 enables the flat keyword");
                }
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                {
                    PlanarWater water = scene.water.AddComponent<PlanarWater>();
                    EffectDevice.supportsRenderTextures = () => false;
                    try
                    {
                        scene.camera.Render();
                        t.Same(water.DetectHardwareWaterMode(), 0, "without render textures mode 0");
                        t.Same(WaterScene.CountObjects("Water "), 0, "without render textures no cameras");
                    }
                    finally { EffectDevice.Reset(); }
                }

                // A camera that is itself another water's auxiliary camera
                // draws that water without cameras of its own: the second
                // water, on a layer the scene camera leaves out, is seen only
                // in the first one's reflection.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                {
                    scene.water.AddComponent<PlanarWater>().targetSize = 64;
                    GameObject second = WaterScene.Surface("Second Water", new Material(Fixture.Find("Water/Planar Water")));
                    second.layer = 8;
                    second.transform.position = new Vector3(0, 3, 0);
                    PlanarWater secondWater = second.AddComponent<PlanarWater>();
                    WillRenderRecorder seen = second.AddComponent<WillRenderRecorder>();
                    scene.camera.cullingMask = ~(1 << 8);
                    scene.camera.Render();
                    t.Same(seen.Count("Water Reflection Camera "), 1, "the second water is drawn by the first one's reflection");
                    t.Same(WaterScene.CountObjects("Water Reflection Camera " + secondWater.GetInstanceID()), 0,
                           "inside another water's render it makes no cameras");
                    t.Same(Fixture.Get(secondWater, "renderingWater"), (object)false, "the flag is clear once the scene camera has rendered");
                    secondWater.enabled = false;
                    Object.DestroyImmediate(second);
                }

                // A new target size replaces the texture on the next render.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                {
                    PlanarWater water = scene.water.AddComponent<PlanarWater>();
                    water.targetSize = 64;
                    scene.camera.Render();
                    RenderTexture first = MaterialTexture(scene.waterMaterial, "_ReflectionTex");
                    water.targetSize = 32;
                    t.That(MaterialTexture(scene.waterMaterial, "_ReflectionTex") == first, "the size alone changes nothing yet");
                    scene.camera.Render();
                    RenderTexture second = MaterialTexture(scene.waterMaterial, "_ReflectionTex");
                    t.That(second != null && second.width == 32 && second.height == 32, "the next render makes a 32 x 32 texture");
                    t.That(!first, "the old texture is destroyed");
                    t.Same(second.name, "__PlanarWaterReflection" + water.GetInstanceID(), "named after the water");
                }

                // Pixel lights: off during the auxiliary renders and restored,
                // or left alone. Layer 4 is never drawn by an auxiliary camera.
                foreach (bool lightsOff in new[] { true, false })
                    using (WaterScene scene = new WaterScene("Water/Planar Water"))
                    {
                        QualitySettings.pixelLightCount = 3;
                        PlanarWater water = scene.water.AddComponent<PlanarWater>();
                        water.pixelLightsOff = lightsOff;
                        WillRenderRecorder seen = scene.red.AddComponent<WillRenderRecorder>();
                        scene.camera.Render();
                        string lights = lightsOff ? " lights 0" : " lights 3";
                        t.That(seen.seen.Contains("Water Reflection Camera " + water.GetInstanceID() + " for " +
                                                  scene.camera.GetInstanceID() + lights),
                               "pixelLightsOff " + lightsOff + ": the reflection renders with" + lights + ": " + seen.seen);
                        t.Same(QualitySettings.pixelLightCount, 3, "pixelLightsOff " + lightsOff + ": the count is 3 afterwards");
                        foreach (string map in new[] { "m_ReflectionCameras", "m_RefractionCameras" })
                            foreach (Camera auxiliary in ((System.Collections.Generic.Dictionary<Camera, Camera>)Fixture.Get(water, map)).Values)
                                t.Same(auxiliary.cullingMask & 16, 0, auxiliary.name + " leaves layer 4 out");
                        t.Same(WaterScene.CountObjects("Water Re"), 2, "one camera a technique");
                    }

                // Disabling destroys every camera object and both textures;
                // enabling and rendering makes them again, nothing left over.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                {
                    scene.camera.Render();
                    int before = WaterScene.CountObjects("");
                    PlanarWater water = scene.water.AddComponent<PlanarWater>();
                    scene.camera.Render();
                    RenderTexture reflection = MaterialTexture(scene.waterMaterial, "_ReflectionTex");
                    RenderTexture refraction = MaterialTexture(scene.waterMaterial, "_RefractionTex");
                    t.Same(WaterScene.CountObjects("Water Re"), 2, "two auxiliary cameras");
                    water.enabled = false;
                    t.Same(WaterScene.CountObjects("Water Re"), 0, "disabled: no camera objects");
                    t.That(!reflection && !refraction, "disabled: both textures destroyed");
                    t.Same(WaterScene.CountObjects(""), before, "disabled: no object left behind");
                    water.enabled = true;
                    scene.camera.Render();
                    t.Same(WaterScene.CountObjects("Water Re"), 2, "enabled and rendered: the cameras again");
                    t.That(MaterialTexture(scene.waterMaterial, "_ReflectionTex") != null, "enabled and rendered: a texture again");
                    water.enabled = false;
                }

                // Culling inversion is off after every auxiliary render: a
                // one-sided quad facing a camera is still drawn.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                {
                    scene.water.AddComponent<PlanarWater>();
                    scene.camera.Render();
                    Material front = new Material(Fixture.Find("Hidden/Water Test Colour"));
                    front.SetColor("_Color", new Color(1, 0, 0, 1));
                    t.That(WaterScene.IsRed(WaterScene.Probe(front)), "culling is not inverted after the water rendered");
                }

                // Outside the water's pixels a frame with the water equals one
                // without the component. The water's pixels: those it covers
                // drawn in plain green.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                {
                    Renderer surface = scene.water.GetComponent<Renderer>();
                    Material green = new Material(Fixture.Find("Hidden/Water Test Colour"));
                    green.SetColor("_Color", new Color(0, 1, 0, 1));
                    surface.sharedMaterial = green;
                    scene.camera.Render();
                    Color32[] mask = Fixture.Read(scene.target);
                    surface.sharedMaterial = scene.waterMaterial;
                    PlanarWater water = scene.water.AddComponent<PlanarWater>();
                    water.enabled = false;
                    scene.camera.Render();
                    Color32[] plain = Fixture.Read(scene.target);
                    water.enabled = true;
                    scene.camera.Render();
                    Color32[] withWater = Fixture.Read(scene.target);
                    int differing = 0, outside = 0;
                    for (int i = 0; i < plain.Length; ++i)
                    {
                        if (mask[i].g > 200 && mask[i].r < 40 && mask[i].b < 40)
                            continue;
                        ++outside;
                        if (!plain[i].Equals(withWater[i]))
                            ++differing;
                    }
                    t.That(outside > 100, "the check sees pixels outside the water: " + outside);
                    t.Same(differing, 0, "outside the water the frames are equal");
                    water.enabled = false;
                }

                // Scrolling stays in its ranges over many frames.
                using (WaterScene scene = new WaterScene("Water/Planar Water"))
                {
                    scene.waterMaterial.SetVector("_WaveSpeed", new Vector4(1900, -900, 1600, -700));
                    scene.waterMaterial.SetFloat("_WaveScale", 0.63f);
                    scene.water.AddComponent<PlanarWater>();
                    GameObject other = WaterScene.Surface("Animated", new Material(scene.waterMaterial));
                    other.AddComponent<WaterScrollAnimator>();
                    Material animated = other.GetComponent<Renderer>().sharedMaterial;
                    bool planarInRange = true, animatorInRange = true;
                    float planarSpread = 0;
                    for (int frame = 0; frame < 60; ++frame)
                    {
                        Frames.Tick(1);
                        Vector4 o = scene.waterMaterial.GetVector("_WaveOffset");
                        Vector4 a = animated.GetVector("_WaveOffset");
                        foreach (float v in new[] { o.x, o.y, o.z, o.w })
                        {
                            planarInRange &= v >= -0.5f && v <= 0.5f;
                            planarSpread = Math.Max(planarSpread, Math.Abs(v));
                        }
                        foreach (float v in new[] { a.x, a.y, a.z, a.w })
                            animatorInRange &= v >= 0 && v < 1;
                    }
                    t.That(planarInRange, "PlanarWater offsets stay in [-0.5, 0.5]");
                    t.That(planarSpread > 0.1f, "PlanarWater offsets move: " + planarSpread);
                    t.That(animatorInRange, "WaterScrollAnimator offsets stay in [0, 1)");
                    Vector4 scale4 = scene.waterMaterial.GetVector("_WaveScale4");
                    t.Same(scale4.ToString(), new Vector4(0.63f, 0.63f, 0.63f * 0.4f, 0.63f * 0.45f).ToString(), "the four scales");
                    Object.DestroyImmediate(other);
                }

                // The reflection matrix mirrors through the plane y = 1.
                Matrix4x4 mirror = PlanarWater.BuildReflectionMatrix(new Vector4(0, 1, 0, -1));
                t.Bits(mirror.MultiplyPoint(new Vector3(2, 3, 4)), new Vector3(2, -1, 4), "a point 2 above y = 1 lands 2 below");
                t.Same(mirror.GetRow(3).ToString(), new Vector4(0, 0, 0, 1).ToString(), "the last row");
            });
        }
    }
}
