using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using KyvexApp;
using KyvexEngine;
using KyvexTracking;

namespace KyvexAppTests
{
    // The AR camera over the printed page's fixture (the page shows in camera
    // frames 30-89): it does not run without camera frames; each update
    // steps one frame, then statuses, poses, projection, background and the
    // trackables-updated callbacks follow in that order, the page's origin
    // landing where the frame shows the page's centre. The camera settings
    // apply once, at the first kit update. The data-set loader keeps only
    // the open item's data set, and says in the popup why the page cannot be
    // recognised (no data set, one that cannot be read, one without the
    // scene's target). The gyroscope camera's touch rules.
    public static class ArCameraCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                WithoutCameraFrames(report);
                Camera(report);
                DataSets(report);
                Gyro(report);
            });
        }

        sealed class Recorder : ITrackableEventHandler
        {
            public readonly List<string> Events;
            readonly Transform m_Target;
            public Recorder(List<string> events, Transform target) { Events = events; m_Target = target; }
            public void OnTrackableStateChanged(int previous, int current)
            {
                Events.Add("status " + previous + ">" + current + (m_Target.position.z > 0.1f ? " placed" : ""));
            }
        }

        // For either rendering API (the app asks for OpenGL ES 3).
        const string BackgroundShader =
            "Shader \"Checks/Frame\" { Properties { _MainTex (\"Frame\", 2D) = \"black\" {} } SubShader { Pass {" +
            " Program \"vp\" { SubProgram \"gles\" { Bind \"vertex\" Vertex \"!!GLES\n#ifdef VERTEX\n" +
            "attribute highp vec4 _glesVertex; void main() { gl_Position = vec4(_glesVertex.xy, 0.999, 1.0); }\n#endif\n" +
            "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0); }\n#endif\n\" }" +
            " SubProgram \"gles3\" { Bind \"vertex\" Vertex \"!!GLES3\n#ifdef VERTEX\n#version 300 es\n" +
            "in highp vec4 _glesVertex; void main() { gl_Position = vec4(_glesVertex.xy, 0.999, 1.0); }\n#endif\n" +
            "#ifdef FRAGMENT\n#version 300 es\nout lowp vec4 c; void main() { c = vec4(0.0); }\n#endif\n\" } }" +
            " Program \"fp\" { SubProgram \"gles\" { \"!!GLES\" } SubProgram \"gles3\" { \"!!GLES3\" } } } } }";

        static VuforiaBehaviour MakeArCamera(out Camera camera)
        {
            var arCamera = new GameObject("ARCamera");
            camera = arCamera.AddComponent<Camera>();
            camera.nearClipPlane = 0.05f;
            camera.farClipPlane = 20;
            arCamera.SetActive(false);  // the background is given before the behaviour starts
            var behaviour = arCamera.AddComponent<VuforiaBehaviour>();
            GameObject background = GameObject.CreatePrimitive(PrimitiveType.Cube);
            background.transform.SetParent(arCamera.transform, false);
            behaviour.videoBackground = background.GetComponent<Renderer>();
#pragma warning disable 618 // a material of shader text, for want of a shader asset in the case data
            behaviour.videoBackground.sharedMaterial = new Material(BackgroundShader);
#pragma warning restore 618
            arCamera.SetActive(true);
            return behaviour;
        }

        static void WithoutCameraFrames(Report report)
        {
            TrackingNative.KyvexTrackingSetCameraFrames(null);
            Camera camera;
            VuforiaBehaviour ar = MakeArCamera(out camera);
            Frames.Tick(2);
            report.That(!ar.enabled && CameraDevice.Instance == null, "without camera frames AR does not run");
            DestroyNow(ar.gameObject);
            TrackingNative.KyvexTrackingSetCameraFrames(PageFixture.Frames);
        }

        static void DestroyNow(GameObject gameObject)
        {
            KyvexEngine.Object.DestroyImmediate(gameObject);
        }

        static DataSet ActivePage()
        {
            ObjectTracker tracker = TrackerManager.Instance.GetObjectTracker();
            DataSet dataSet = tracker.CreateDataSet();
            if (!dataSet.Load(PageFixture.DataSet, StorageType.Absolute) || !tracker.ActivateDataSet(dataSet))
                throw new InvalidOperationException("the fixture's data set did not load");
            return dataSet;
        }

        // The centre of the page in camera frame `frame` on the screen: where
        // the diagonals of its true corners cross, scaled as the camera fills
        // the screen with the frame (y up).
        static Vector2 TruePageCentre(int frame, Camera camera)
        {
            string line = File.ReadAllLines(Path.Combine(PageFixture.Folder, "truth.txt"))[frame];
            float[] v = line.Split(' ').Skip(2).Select(text => float.Parse(text, System.Globalization.CultureInfo.InvariantCulture)).ToArray();
            Vector2 a = new Vector2(v[0], v[1]), b = new Vector2(v[2], v[3]), c = new Vector2(v[4], v[5]), d = new Vector2(v[6], v[7]);
            // a + t (c - a) = b + u (d - b)
            Vector2 r = c - a, s = d - b;
            float t = ((b.x - a.x) * s.y - (b.y - a.y) * s.x) / (r.x * s.y - r.y * s.x);
            Vector2 centre = a + r * t;
            float scale = CameraProjection.Scale(320, 240, camera.pixelWidth, camera.pixelHeight);
            return new Vector2(scale * (centre.x - 160) + camera.pixelWidth * 0.5f,
                               camera.pixelHeight * 0.5f - scale * (centre.y - 120));
        }

        static void Camera(Report report)
        {
            DataSet page = ActivePage();
            var target = new GameObject("Page");
            TrackableBehaviour trackable = target.AddComponent<TrackableBehaviour>();
            trackable.trackableName = "page";
            var settings = new GameObject("Settings").AddComponent<CameraSettings>();
            settings.torchOn = true;
            settings.focusMode = (int)FocusMode.Infinity;
            settings.frameFormat = (int)PixelFormat.RGB888;
            Camera camera;
            VuforiaBehaviour ar = MakeArCamera(out camera);
            var events = new List<string>();
            trackable.RegisterTrackableEventHandler(new Recorder(events, target.transform));
            ar.RegisterTrackablesUpdatedCallback(() => events.Add("updated" + (target.transform.position.z > 0.1f ? " placed" : "")));
            ar.RegisterTrackablesUpdatedCallback(() => { throw new InvalidOperationException("updated"); });
            int afterThrow = 0;
            ar.RegisterTrackablesUpdatedCallback(() => afterThrow++);
            Frames.Tick(1);  // Start: the settings register, the camera starts and films frame 0
            int cameraFrame = 0;
            report.That(ar.enabled && CameraDevice.Instance != null, "with camera frames AR runs");
            CameraDevice device = CameraDevice.Instance;
            report.That(settings.applied && device.FlashTorchMode && device.FocusMode == (int)FocusMode.Infinity &&
                        device.IsFrameFormatEnabled(PixelFormat.RGB888), "the settings apply at the first kit update");
            report.That(afterThrow >= 1 && EngineLog.Text().Contains("InvalidOperationException: updated"),
                        "a throwing callback is logged and the next one runs");
            Image image = device.GetCameraImage(PixelFormat.RGB888);
            report.That(image != null && image.BufferWidth == 320 && image.BufferHeight == 240 &&
                        image.Pixels.Length == 320 * 240 * 3, "the camera image in the enabled format");
            Matrix4x4 p = camera.projectionMatrix;
            float s = CameraProjection.Scale(320, 240, camera.pixelWidth, camera.pixelHeight);
            report.That(Math.Abs(p.m00 - 2 * s * 320 / camera.pixelWidth) < 1e-4 &&
                        Math.Abs(p.m11 - 2 * s * 320 / camera.pixelHeight) < 1e-4 && p.m32 == -1 &&
                        Math.Abs(p.m02) < 1e-5 && Math.Abs(p.m12) < 1e-5, "the projection of the intrinsics: " + p);
            Renderer background = ar.videoBackground;
            Texture frameTexture = background.sharedMaterial.mainTexture;
            Vector2[] uv = background.GetComponent<MeshFilter>().sharedMesh.uv;
            Rect shown = CameraProjection.VisibleFrame(320, 240, camera.pixelWidth, camera.pixelHeight);
            report.That(background.enabled && frameTexture != null && frameTexture.width == 320 && frameTexture.height == 240,
                        "the frame on the video background");
            // The texture holds the frame's rows top first: the quad's bottom corners take its far rows.
            report.That(uv.Length == 4 && uv[0] == new Vector2(shown.xMin, shown.yMax) &&
                        uv[2] == new Vector2(shown.xMax, shown.yMin) && Math.Abs(shown.width * s * 320 - camera.pixelWidth) < 1e-3,
                        "the background shows the part of the frame the screen holds");

            device.SetFocusMode(FocusMode.Normal);
            settings.applied = false;
            settings.frameFormat = 0;
            device.SetFrameFormat(PixelFormat.RGB888, false);
            settings.ApplySettings();
            report.That(!device.IsFrameFormatEnabled(PixelFormat.RGB888) && device.FocusMode == (int)FocusMode.Infinity,
                        "a frame format of 0 changes no format");
            device.SetFocusMode(FocusMode.Normal);
            Frames.Tick(1);
            cameraFrame++;
            report.That(device.FocusMode == (int)FocusMode.Normal, "applied settings are not applied again");

            // On to camera frame 50; the page comes at 30.
            for (; cameraFrame < 50; cameraFrame++)
                Frames.Tick(1);
            int found = events.IndexOf("status 0>2");
            report.That(found >= 0 && events[found + 1] == "updated placed",
                        "statuses are told before the poses, callbacks after: " + string.Join(", ", events));
            Vector3 screen = camera.WorldToScreenPoint(target.transform.position);
            Vector2 truth = TruePageCentre(cameraFrame, camera);
            report.That((new Vector2(screen.x, screen.y) - truth).magnitude < 3,
                        "the page's origin shows where the frame shows the page's centre: " + screen + " for " + truth);
            report.That(target.transform.up.z < -0.8f, "the page's face looks at the camera: " + target.transform.up);

            report.That(ar.UnregisterTrackablesUpdatedCallback(settings.ApplySettings) &&
                        !ar.UnregisterTrackablesUpdatedCallback(settings.ApplySettings), "callbacks unregister once");
            ar.enabled = false;
            report.That(CameraDevice.Instance == null, "disabled, AR stops");
            ar.enabled = true;
            Frames.Tick(1);
            report.That(CameraDevice.Instance != null && trackable.CurrentStatus == TrackableStatus.NotFound,
                        "enabled again, it films from the first frame");
            for (int frame = 1; frame <= 95 && trackable.CurrentStatus != TrackableStatus.Tracked; frame++)
                Frames.Tick(1);
            for (int frame = 0; frame < 70 && trackable.CurrentStatus == TrackableStatus.Tracked; frame++)
                Frames.Tick(1);
            string lastStatus = events.Last(e => e.StartsWith("status"));
            report.That(lastStatus.StartsWith("status 3>0"), "the page is lost when it leaves: " + lastStatus);
            DestroyNow(ar.gameObject);
            TrackerManager.Instance.GetObjectTracker().DeactivateDataSet(page);
            TrackerManager.Instance.GetObjectTracker().DestroyDataSet(page);
        }

        static DataSetLoader LoadFor(ContentItem item, out int frames)
        {
            CurrentContent.Instance.Item = item;
            var loader = new GameObject("Loader").AddComponent<DataSetLoader>();
            frames = 0;
            while (!loader.Done && frames < 200)
            {
                Frames.Tick(1);
                frames++;
            }
            return loader;
        }

        static ContentItem WithDataSet(int id, string file)
        {
            return new ContentItem { Id = id, MediaUrl = "", DataSetDescriptionUrl = "http://server/sets/" + file,
                                     DataSetDataUrl = "http://server/sets/page.dat" };
        }

        enum Damage { None, Description, Data }

        static void CopyDataSet(int id, Damage damage)
        {
            string folder = AppPrefs.DataFolder + "/" + id;
            Directory.CreateDirectory(folder);
            File.Copy(PageFixture.DataSet, folder + "/page.xml", true);
            File.Copy(Path.ChangeExtension(PageFixture.DataSet, ".dat"), folder + "/page.dat", true);
            if (damage == Damage.Description)
                File.WriteAllText(folder + "/page.xml", "<TargetSet version=\"1\"><Target name=\"page\"/></TargetSet>");
            if (damage == Damage.Data)
            {
                byte[] data = File.ReadAllBytes(folder + "/page.dat");
                data[data.Length / 2] ^= 0x40;
                File.WriteAllBytes(folder + "/page.dat", data);
            }
        }

        static void DataSets(Report report)
        {
            ObjectTracker tracker = TrackerManager.Instance.GetObjectTracker();
            MessagePopup popup = AppController.Instance.Popup;
            popup.Hide();
            ActivePage();  // an earlier item's
            CopyDataSet(51, Damage.None);
            var target = new GameObject("PageTarget").AddComponent<TrackableBehaviour>();
            target.trackableName = "page";
            int frames;
            DataSetLoader loader = LoadFor(WithDataSet(51, "page.xml"), out frames);
            DataSet[] all = tracker.GetDataSets().ToArray();
            report.Same(loader.dataSetPath, AppPrefs.DataFolder + "/51/page.xml", "the item's data-set path");
            report.That(loader.Loaded && all.Length == 1 && all[0].IsActive && all[0].Path == loader.dataSetPath,
                        "the item's data set is active, the earlier one destroyed");
            report.That(frames >= 50, "loaded once the kit is ready and a second has passed: " + frames + " frames");
            report.That(!popup.Visible && target.IsInActiveDataSet, "the scene's target is in it: nothing to say");

            // Leaving the page (its scene, the loader with it, goes) stops its
            // tracking; opening it again tracks it again.
            DestroyNow(loader.gameObject);
            report.That(!tracker.GetDataSets().Any() && !target.IsInActiveDataSet,
                        "the page's scene gone, no data set is left to track");
            loader = LoadFor(WithDataSet(51, "page.xml"), out frames);
            report.That(loader.Loaded && tracker.GetActiveDataSets().Count() == 1 && target.IsInActiveDataSet,
                        "the page opened again, its data set is active again");

            // Whatever keeps the page from being recognised is said in the popup.
            target.trackableName = "cover";
            loader = LoadFor(WithDataSet(51, "page.xml"), out frames);
            report.That(loader.Loaded && popup.Visible && popup.Title == AppTexts.ErrorTitle &&
                        popup.Message == AppTexts.TargetMissingText, "a data set without the scene's target: it says so");
            Frames.Tick((int)(DataSetLoader.MessageSeconds * 50) + 10);
            report.That(!popup.Visible, "the message goes after its time");
            DestroyNow(target.gameObject);

            CopyDataSet(54, Damage.Description);
            CopyDataSet(55, Damage.Data);
            var rows = new[] {
                new { What = "an item without a data set", Item = new ContentItem { Id = 52, DataSetDescriptionUrl = "",
                                                                                    DataSetDataUrl = "" },
                      Message = AppTexts.NoDataSetText },
                new { What = "a missing data set", Item = WithDataSet(53, "missing.xml"), Message = AppTexts.DataSetFailedText },
                new { What = "a description that does not agree", Item = WithDataSet(54, "page.xml"),
                      Message = AppTexts.DataSetFailedText },
                new { What = "damaged data", Item = WithDataSet(55, "page.xml"), Message = AppTexts.DataSetFailedText },
                new { What = "no item", Item = (ContentItem)null, Message = AppTexts.NoDataSetText },
            };
            foreach (var row in rows)
            {
                ActivePage();
                popup.Hide();
                loader = LoadFor(row.Item, out frames);
                report.That(loader.Done && !loader.Loaded && !tracker.GetDataSets().Any(),
                            row.What + ": no data set is left, active or kept");
                report.That(popup.Visible && popup.Message == row.Message, row.What + ": the popup says why");
            }
            popup.Hide();
        }

        static GyroCameraController.TouchPoint Touch(float x, float y, float dx = 0, float dy = 0)
        {
            return new GyroCameraController.TouchPoint(new Vector2(x, y), new Vector2(dx, dy));
        }

        static void Gyro(Report report)
        {
            var gyro = new GameObject("GyroCamera").AddComponent<GyroCameraController>();
            Frames.Tick(1);
            float scale = 640.0f / Screen.height;
            report.That(Math.Abs(gyro.orbitSpeed - 0.1f * scale) < 1e-6 && Math.Abs(gyro.zoomSpeed - 0.25f * scale) < 1e-6,
                        "speeds scaled by 640 / screen height");
            gyro.enabled = false;  // the table moves it
            Transform t = gyro.transform;
            Vector3 start = new Vector3(1, 5, -2);
            // Fingers one above the other, clear of the controls (the top 100
            // and the right 50 pixels), their distance up the screen.
            float top = Screen.height - 50, right = Screen.width - 10, middle = Screen.height / 2, x = 100;
            var rows = new[] {
                new { name = "two fingers exactly 300 apart", gyro = false, touches = new[] { Touch(x, 40, 5, 5), Touch(x, 340) }, moves = false, turns = false },
                new { name = "two fingers 200 apart pan", gyro = false, touches = new[] { Touch(x, 40, 4, 8), Touch(x, 240) }, moves = true, turns = false },
                new { name = "two fingers 302 apart zoom", gyro = false, touches = new[] { Touch(x, 38, 0, -2), Touch(x, 340) }, moves = true, turns = false },
                new { name = "a touch in the top 100 px freezes", gyro = false, touches = new[] { Touch(x, 40, 4, 8), Touch(x, top) }, moves = false, turns = false },
                new { name = "a touch in the right 50 px freezes", gyro = true, touches = new[] { Touch(right, middle) }, moves = false, turns = false },
                new { name = "one finger orbits", gyro = false, touches = new[] { Touch(x, middle, 6, 3) }, moves = false, turns = true },
                new { name = "the gyroscope turns", gyro = true, touches = new GyroCameraController.TouchPoint[0], moves = false, turns = true },
            };
            foreach (var row in rows)
            {
                t.position = start;
                t.rotation = Quaternion.Euler(20, 0, 0);
                gyro.useGyro = row.gyro;
                gyro.Move(row.touches, new Vector3(0.5f, 1.0f, 0));
                report.That((t.position != start) == row.moves, row.name + ": moved " + t.position);
                report.That((Quaternion.Angle(t.rotation, Quaternion.Euler(20, 0, 0)) > 0.01f) == row.turns,
                            row.name + ": turned " + t.rotation.eulerAngles);
            }

            // Pan stays level, zoom moves along the local (0, 1, -1).
            t.position = start;
            t.rotation = Quaternion.Euler(20, 0, 0);
            gyro.useGyro = false;
            gyro.Move(new[] { Touch(x, 40, 0, 8), Touch(x, 240) }, Vector3.zero);
            report.That(Math.Abs(t.position.y - start.y) < 1e-5 && t.position.z < start.z, "a pan keeps the height: " + t.position);
            t.position = start;
            gyro.Move(new[] { Touch(x, 30, 0, -10), Touch(x, 340) }, Vector3.zero);
            Vector3 zoom = Quaternion.Inverse(t.rotation) * (t.position - start);
            report.That(zoom.y < 0 && Math.Abs(zoom.y + zoom.z) < 1e-4 && Math.Abs(zoom.x) < 1e-4,
                        "fingers moving apart move along -(0, 1, -1), in and down: " + zoom);

            // One finger with the gyroscope: up and back on the left, down and forward on the right.
            gyro.useGyro = true;
            t.rotation = Quaternion.identity;
            t.position = start;
            gyro.Move(new[] { Touch(10, middle) }, Vector3.zero);
            report.That(t.position == start + new Vector3(0, 0.2f, -0.2f), "left half: " + t.position);
            t.position = start;
            gyro.Move(new[] { Touch(Screen.width - 60, middle) }, Vector3.zero);
            report.That(t.position == start + new Vector3(0, -0.2f, 0.2f), "right half: " + t.position);

            t.position = new Vector3(50, -3, 12);
            gyro.Move(new GyroCameraController.TouchPoint[0], Vector3.zero);
            report.That(t.position == new Vector3(10, 0, 10), "the position is clamped: " + t.position);
        }
    }
}
