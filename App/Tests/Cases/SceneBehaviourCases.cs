using System;
using KyvexApp;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexAppTests
{
    // The scene behaviours: the day cycle on an injected clock, the texture
    // scroller with its renderer off, the visibility toggles, the model
    // gallery (stepping and watching the tracked page), the tagged rotation
    // follower, the proximity effects and the mode indicator.
    public static class SceneBehaviourCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                DayCycle(report);
                Scroller(report);
                Toggles(report);
                Gallery(report);
                Follower(report);
                Proximity(report);
                Modes(report);
            });
        }

        static void DayCycle(Report report)
        {
            var starts = new[]
            {
                new { Hour = 18, Minute = 0, Fraction = 0.5f },
                new { Hour = 6, Minute = 0, Fraction = 0f },
                new { Hour = 12, Minute = 0, Fraction = 0.5f },
                new { Hour = 17, Minute = 30, Fraction = 690f / 720f },
                new { Hour = 5, Minute = 59, Fraction = 0.5f },
            };
            foreach (var row in starts)
                report.Same(TimeOfDayLight.StartFraction(new DateTime(2026, 6, 1, row.Hour, row.Minute, 0)), row.Fraction,
                            "the day cycle at " + row.Hour + ":" + row.Minute);
            var clocks = new[] { new { T = 0f, Text = "06:00" }, new { T = 0.5f, Text = "12:00" }, new { T = 1f, Text = "18:00" }, new { T = 0.25f, Text = "09:00" } };
            foreach (var row in clocks)
                report.Same(TimeOfDayLight.ClockText(row.T), row.Text, "the clock at " + row.T);

            TimeOfDayLight.Clock = () => new DateTime(2026, 6, 1, 6, 0, 0);
            var holder = new GameObject("day cycle", typeof(RectTransform));
            holder.AddComponent<Canvas>();
            TimeOfDayLight day = holder.AddComponent<TimeOfDayLight>();
            day.sunTransform = new GameObject("sun").transform;
            day.liftTransform = new GameObject("lift").transform;
            day.liftTransform.localPosition = new Vector3(0, 4, 0);
            var label = new GameObject("clock", typeof(RectTransform));
            label.transform.SetParent(holder.transform, false);
            label.AddComponent<CanvasRenderer>();
            day.clockLabel = label.AddComponent<Text>();
            var slider = new GameObject("slider", typeof(RectTransform));
            slider.transform.SetParent(holder.transform, false);
            day.timeSlider = slider.AddComponent<Slider>();
            Frames.Tick(1);
            report.Same(day.dayFraction, 0f, "the day cycle starts at 06:00 on the injected clock");
            report.Same(day.clockLabel.text, "06:00", "the clock shows the start");
            report.Same(day.timeSlider.value, 0f, "the slider at the start");
            report.Same(day.liftTransform.localPosition, new Vector3(0, 4, 0), "a flat curve keeps the lift at its height");
            TimeOfDayLight.Clock = () => DateTime.Now;
            KyvexEngine.Object.Destroy(day.sunTransform.gameObject);
            KyvexEngine.Object.Destroy(day.liftTransform.gameObject);
            KyvexEngine.Object.Destroy(holder);
        }

        static void Scroller(Report report)
        {
            GameObject plane = GameObject.CreatePrimitive(PrimitiveType.Cube);
            plane.GetComponent<Renderer>().enabled = false;
            TextureScroller scroller = plane.AddComponent<TextureScroller>();
            scroller.scrollSpeed = new Vector2(1, 2);
            Frames.Tick(5);
            report.That(scroller.scrollOffset.x > 0 && Mathf.Abs(scroller.scrollOffset.y - 2 * scroller.scrollOffset.x) < 1e-4f,
                        "a disabled renderer's scroller keeps counting: " + scroller.scrollOffset);
            KyvexEngine.Object.Destroy(plane);
        }

        static void Toggles(Report report)
        {
            var holder = new GameObject("toggle");
            VisibilityToggle toggle = holder.AddComponent<VisibilityToggle>();
            toggle.toggledObject = new GameObject("toggled");
            toggle.ToggleTarget();
            report.That(!toggle.toggledObject.activeSelf, "a toggle switches its target off");
            toggle.ToggleTarget();
            report.That(toggle.toggledObject.activeSelf, "and on again");
            toggle.HideSelf();
            report.That(!holder.activeSelf, "HideSelf hides the toggle's own object");
            KyvexEngine.Object.Destroy(toggle.toggledObject);
            KyvexEngine.Object.Destroy(holder);
        }

        static void Gallery(Report report)
        {
            var targets = new GameObject(AppTexts.GalleryTargetsObjectName);
            MultiTargetContent content = targets.AddComponent<MultiTargetContent>();
            content.enabled = false;
            var holder = new GameObject("gallery", typeof(RectTransform));
            holder.AddComponent<Canvas>();
            PrefabGallery gallery = holder.AddComponent<PrefabGallery>();
            var label = new GameObject("model name", typeof(RectTransform));
            label.transform.SetParent(holder.transform, false);
            label.AddComponent<CanvasRenderer>();
            gallery.nameLabel = label.AddComponent<Text>();
            gallery.emptyHint = new GameObject("hint");
            gallery.transitionAnimator = new GameObject("transition").AddComponent<Animator>();
            gallery.modelNames = new[] { "Cube", "Sphere" };
            gallery.prefabs = new[] { GameObject.CreatePrimitive(PrimitiveType.Cube), GameObject.CreatePrimitive(PrimitiveType.Sphere) };
            Frames.Tick(1);
            report.That(gallery.watchTargets && gallery.shownModel == null, "in level 0 the gallery watches the page");
            report.That(gallery.emptyHint.activeSelf && gallery.nameLabel.text == "", "nothing tracked: the hint, no name");
            content.trackedAnchors.Add(3);
            Frames.Tick(1);
            report.That(!gallery.emptyHint.activeSelf, "a tracked anchor hides the hint");
            report.Same(gallery.nameLabel.text, "Sphere", "anchor 3 names the second pair's model");
            report.That(Frames.Until(() => !gallery.transitionAnimator.gameObject.activeSelf, 5), "the transition hides after 1.5 s");

            gallery.watchTargets = false;
            gallery.ShowItem(+1);
            GameObject last = gallery.shownModel;
            report.Same(gallery.modelIndex, 1, "a step to the last model");
            gallery.ShowItem(+1);
            report.That(gallery.modelIndex == 1 && gallery.shownModel != null && last == null,
                        "a step past the last keeps it and makes it again");
            report.Same(gallery.nameLabel.text, "Sphere", "the name of the shown model");
            gallery.ShowItem(-5);
            report.Same(gallery.modelIndex, 0, "a step before the first holds at the first");
            report.Same(gallery.shownModel.transform.position, Vector3.zero, "models stand at the origin");
            gallery.prefabs = new GameObject[0];
            report.Raises<IndexOutOfRangeException>(() => gallery.ShowItem(0), "an empty gallery");
            foreach (GameObject made in new[] { gallery.shownModel, gallery.transitionAnimator.gameObject, gallery.emptyHint, holder, targets })
                KyvexEngine.Object.Destroy(made);
        }

        static void Follower(Report report)
        {
            var first = new GameObject("first");
            Probe.Tag(first, 6);
            first.transform.rotation = Quaternion.Euler(0, 90, 0);
            var second = new GameObject("second");
            Probe.Tag(second, 7);
            second.transform.rotation = Quaternion.Euler(0, 0, 45);
            TaggedRotationFollower follower = new GameObject("follower").AddComponent<TaggedRotationFollower>();
            Frames.Tick(1);
            report.That(Quaternion.Angle(follower.transform.rotation, second.transform.rotation) < 0.1f, "the second object leads");
            second.SetActive(false);
            Frames.Tick(1);
            report.That(Quaternion.Angle(follower.transform.rotation, first.transform.rotation) < 0.1f, "an inactive second gives way to the first");
            KyvexEngine.Object.DestroyImmediate(first);
            KyvexEngine.Object.DestroyImmediate(second);
            follower.transform.rotation = Quaternion.Euler(10, 0, 0);
            Frames.Tick(1);
            report.That(Quaternion.Angle(follower.transform.rotation, Quaternion.Euler(10, 0, 0)) < 0.1f, "with neither it keeps its rotation");
            KyvexEngine.Object.Destroy(follower.gameObject);
        }

        static void Proximity(Report report)
        {
            AudioClip tone = ToneClip.Load("proximity");
            var holder = new GameObject("effects");
            holder.transform.position = new Vector3(20, 0, 0);
            var child = new GameObject("effect child");
            child.transform.SetParent(holder.transform, false);
            child.AddComponent<ParticleSystem>();
            AudioSource sound = child.AddComponent<AudioSource>();
            sound.clip = tone;
            ProximityEffects effects = holder.AddComponent<ProximityEffects>();
            effects.effectDelay = 0.1f;
            effects.referenceRenderer = GameObject.CreatePrimitive(PrimitiveType.Cube).GetComponent<Renderer>();
            Renderer far = GameObject.CreatePrimitive(PrimitiveType.Sphere).GetComponent<Renderer>();
            effects.farRenderers = new[] { far };
            effects.primaryAnchor = new GameObject("primary").transform;
            effects.secondaryAnchor = new GameObject("secondary").transform;
            effects.secondaryAnchor.position = new Vector3(15, 0, 0);
            Frames.Tick(1);
            report.That(!far.enabled, "5 units from the active secondary anchor: hidden");
            effects.secondaryAnchor.gameObject.SetActive(false);
            Frames.Tick(1);
            report.That(far.enabled, "20 units from the primary anchor: shown");
            effects.referenceRenderer.enabled = false;
            effects.secondaryAnchor.gameObject.SetActive(true);
            Frames.Tick(1);
            report.That(far.enabled, "a disabled reference renderer leaves them as they are");
            report.That(tone != null && Frames.Until(() => sound.isPlaying, 5), "the audio starts after the delay");
            effects.StopEffects();
            Frames.Tick(1);
            report.That(!sound.isPlaying, "StopEffects stops it");
            foreach (Component made in new Component[] { effects.referenceRenderer, far, effects.primaryAnchor, effects.secondaryAnchor, effects })
                KyvexEngine.Object.Destroy(made.gameObject);
        }

        static void Modes(Report report)
        {
            ModeIndicator indicator = new GameObject("modes").AddComponent<ModeIndicator>();
            indicator.modeZeroView = new GameObject("mode 0 view");
            indicator.modeThreeView = new GameObject("mode 3 view");
            indicator.modeAnimator = new GameObject("mode animator").AddComponent<Animator>();
            Frames.Tick(1);
            report.That(!indicator.modeZeroView.activeSelf && !indicator.modeThreeView.activeSelf, "mode 4 at creation shows neither view");
            report.That(Frames.Until(() => indicator.StateRequests == 1, 5), "the intro plays after 2 s");
            report.Same(indicator.RequestedState, AppTexts.ModeIntroState, "the intro state");

            var views = new[]
            {
                new { Set = (Action)indicator.SetMode0, Zero = true, Three = false },
                new { Set = (Action)indicator.SetMode3, Zero = false, Three = true },
                new { Set = (Action)indicator.SetMode1, Zero = false, Three = false },
                new { Set = (Action)indicator.SetMode2, Zero = false, Three = false },
            };
            foreach (var row in views)
            {
                row.Set();
                report.That(indicator.modeZeroView.activeSelf == row.Zero && indicator.modeThreeView.activeSelf == row.Three,
                            "the views of " + row.Set.Method.Name);
            }
            indicator.enabled = false;
            int requests = indicator.StateRequests;
            indicator.modeTimer = 0;
            for (int i = 0; i < 12; i++)
                indicator.Advance(1);
            report.Same(indicator.StateRequests, requests, "mode 2 never plays the loop state");
            report.Same(indicator.modeTimer, 2f, "the timer wraps by the period");
            indicator.SetMode4();
            indicator.Advance(3);
            report.Same(indicator.RequestedState, AppTexts.ModeLoopState, "mode 4 plays the loop state at the period");
            indicator.Replay();
            report.That(indicator.RequestedState == AppTexts.ModeIntroState && indicator.modeTimer == 0, "Replay plays the intro again");

            ModeIndicator.ConfirmQuit();
            ConfirmDialog dialog = AppController.Instance.Dialog;
            report.That(dialog.Visible && dialog.FirstCaption.text == AppTexts.QuitStayCaption, "the quit dialog asks");
            dialog.ClickFirst();
            report.That(!dialog.Visible, "staying hides it");
            foreach (GameObject made in new[] { indicator.modeZeroView, indicator.modeThreeView, indicator.modeAnimator.gameObject, indicator.gameObject })
                KyvexEngine.Object.Destroy(made);
        }
    }
}
