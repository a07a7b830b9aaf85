using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngine.Advertisements;
using KyvexEngineTests;

namespace KyvexTests
{
    // What the test process does for the audio and camera table: the sound
    // of a manual clock written to a WAV file, the host's synthetic cameras
    // stepped a frame at a time, and the engine log.
    public static class AudioWebCamHooks
    {
        // Runs that many frames of 0.02 s (the audio mixes up to each).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Frames(int count);

        // The sound clock now (sample frames).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long Clock();

        // The first frame at or after `from` whose sound is not silence; -1 when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long FirstSound(long from);

        // The largest absolute sample of the left channel in [from, to).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Level(long from, long to);

        // One frame period of the cameras, then the engine's video-texture update.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CameraFrame();

        // "<device name> <width> <height> <fps>" that the texture will ask for.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Requests(WebCamTexture texture);

        // The output device changes; the next audio update notices it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ChangeAudioDevice();

        // The first line of each log message since the last call, one a line.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeLog();

        // The instance ID the last log message was given.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LastLogContext();
    }

    // The audio and camera members as scripts use them.
    public static class AudioWebCamCases
    {
        static AudioClip s_Tone;   // a second of a constant level of 0.5, given by the test
        static AudioClip s_Spare;  // another clip, for the table to destroy

        public static void Use(AudioClip tone, AudioClip spare)
        {
            s_Tone = tone;
            s_Spare = spare;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                Playing(t);
                OneShots(t);
                PauseAndReadiness(t);
                ClipCallbacks(t);
                ConfigurationNotice(t);
                DestroyedObjects(t);
                Devices(t);
                CameraTexture(t);
                Ads(t);
            });
        }

        static AudioSource NewSource()
        {
            var source = (AudioSource)new GameObject("Speaker").AddComponent(typeof(AudioSource));
            source.clip = s_Tone;
            return source;
        }

        static void Done(AudioSource source)
        {
            source.Stop();
            AudioWebCamHooks.Frames(1);
            KyvexEngine.Object.DestroyImmediate(source.gameObject);
        }

        // Play() plays at once and logs nothing; Play(44100) logs the
        // deprecation on each call and starts a second (48000 frames) later.
        static void Playing(CaseTable t)
        {
            AudioWebCamHooks.TakeLog();
            AudioSource now = NewSource();
            now.Play();
            AudioWebCamHooks.Frames(1);
            long clock = AudioWebCamHooks.Clock();
            AudioWebCamHooks.Frames(5);
            t.That(AudioWebCamHooks.FirstSound(clock) - clock < 1024, "Play() starts at the next update");
            t.Same(AudioWebCamHooks.TakeLog(), "", "Play() logs nothing");
            t.That(now.isPlaying, "playing");
            Done(now);

            const string deprecated = "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";
            AudioSource later = NewSource();
            later.Play(44100UL);
            t.Same(AudioWebCamHooks.LastLogContext(), later.GetInstanceID(), "with the source's instance ID");
            t.Same(AudioWebCamHooks.TakeLog(), deprecated, "Play(44100) warns");
            later.Play(44100UL);
            t.Same(AudioWebCamHooks.TakeLog(), deprecated, "and again on the next call");
            AudioWebCamHooks.Frames(1);
            clock = AudioWebCamHooks.Clock();
            AudioWebCamHooks.Frames(70);
            t.Same(AudioWebCamHooks.FirstSound(clock) - clock, 48000L, "Play(44100) is heard one second later");
            Done(later);
        }

        // The level of a one-shot of the tone, played on its own.
        static float OneShotLevel(Action<AudioSource> play)
        {
            AudioSource source = NewSource();
            long from = AudioWebCamHooks.Clock();
            play(source);
            AudioWebCamHooks.Frames(10);
            float level = AudioWebCamHooks.Level(from, AudioWebCamHooks.Clock());
            Done(source);
            return level;
        }

        static void OneShots(CaseTable t)
        {
            float byDefault = OneShotLevel(s => s.PlayOneShot(s_Tone));
            float full = OneShotLevel(s => s.PlayOneShot(s_Tone, 1.0F));
            float half = OneShotLevel(s => s.PlayOneShot(s_Tone, 0.5F));
            t.That(full > 0.1F, "a one-shot is heard");
            t.Near(byDefault, full, 1e-6F, "PlayOneShot(clip) plays at volume scale 1");
            t.Near(half, full / 2, 1e-3F, "the volume scale scales");

            AudioSource source = NewSource();
            AudioWebCamHooks.TakeLog();
            source.PlayOneShot(null);
            source.PlayOneShot(null, 0.5F);
            t.That(!source.isPlaying, "PlayOneShot(null) plays nothing");
            t.Same(AudioWebCamHooks.TakeLog(), "", "and logs nothing");
            Done(source);
        }

        static void PauseAndReadiness(CaseTable t)
        {
#pragma warning disable 618
            t.That(s_Tone.isReadyToPlay, "the tone's data is loaded");
#pragma warning restore 618
            AudioSource source = NewSource();
            t.That(!source.isPlaying, "not playing before Play");
            source.Play();
            AudioWebCamHooks.Frames(1);
            t.That(source.isPlaying, "playing after Play");
            source.Pause();
            t.That(!source.isPlaying, "paused");
            long from = AudioWebCamHooks.Clock();
            AudioWebCamHooks.Frames(5);
            t.Same(AudioWebCamHooks.FirstSound(from + 1024), -1L, "a paused source is silent");
            source.UnPause();
            t.That(source.isPlaying, "playing again");
            AudioWebCamHooks.Frames(5);
            t.That(AudioWebCamHooks.FirstSound(from + 1024) > 0, "heard again");
            source.Stop();
            t.That(!source.isPlaying, "stopped");
            Done(source);
        }

        // The engine's calls for clips whose samples come from script: each
        // reaches its callback when one is set.
        static void ClipCallbacks(CaseTable t)
        {
            const BindingFlags kPrivate = BindingFlags.NonPublic | BindingFlags.Instance;
            MethodInfo read = typeof(AudioClip).GetMethod("InvokePCMReadCallback", kPrivate);
            MethodInfo seek = typeof(AudioClip).GetMethod("InvokePCMSetPositionCallback", kPrivate);
            float[] data = new float[3];
            read.Invoke(s_Tone, new object[] { data });
            seek.Invoke(s_Tone, new object[] { 7 });
            t.Same(data[0], 0.0F, "no read callback: nothing");
            int position = -1;
            FieldInfo readField = typeof(AudioClip).GetField("m_PCMReadCallback", kPrivate);
            FieldInfo seekField = typeof(AudioClip).GetField("m_PCMSetPositionCallback", kPrivate);
            readField.SetValue(s_Tone, new AudioClip.PCMReadCallback(samples => samples[0] = 0.25F));
            seekField.SetValue(s_Tone, new AudioClip.PCMSetPositionCallback(at => position = at));
            read.Invoke(s_Tone, new object[] { data });
            seek.Invoke(s_Tone, new object[] { 7 });
            t.Same(data[0], 0.25F, "the read callback fills the samples");
            t.Same(position, 7, "the set-position callback gets the position");
            readField.SetValue(s_Tone, null);
            seekField.SetValue(s_Tone, null);
        }

        static void ConfigurationNotice(CaseTable t)
        {
            string heard = "";
            AudioSettings.AudioConfigurationChangeHandler thrower = changed => { throw new InvalidOperationException("handler failed"); };
            AudioSettings.AudioConfigurationChangeHandler listener = changed => { heard += "heard " + changed + ";"; };
            AudioSettings.OnAudioConfigurationChanged += listener;
            AudioWebCamHooks.TakeLog();
            AudioWebCamHooks.ChangeAudioDevice();
            t.Same(heard, "heard True;", "a device change reaches the subscriber");
            AudioSettings.OnAudioConfigurationChanged -= listener;

            heard = "";
            AudioSettings.OnAudioConfigurationChanged += thrower;
            AudioSettings.OnAudioConfigurationChanged += listener;
            AudioWebCamHooks.ChangeAudioDevice();
            string log = AudioWebCamHooks.TakeLog();
            t.That(log.Contains("InvalidOperationException") && log.Contains("handler failed"), "the exception is logged: " + log);
            t.Same(heard, "", "later subscribers are not called");
            AudioSettings.OnAudioConfigurationChanged -= thrower;
            AudioSettings.OnAudioConfigurationChanged -= listener;
        }

        static void DestroyedObjects(CaseTable t)
        {
            AudioSource source = NewSource();
            KyvexEngine.Object.DestroyImmediate(source);
            t.Raises<NullReferenceException>(() => source.Play(), "Play on a destroyed source");
            t.Raises<NullReferenceException>(() => source.Play(44100UL), "Play(delay) on a destroyed source");
            t.Same(AudioWebCamHooks.LastLogContext(), 0, "a destroyed source's warning has no context");
            t.Same(AudioWebCamHooks.TakeLog(), "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                   "the warning comes first");
            t.Raises<NullReferenceException>(() => source.Stop(), "Stop");
            t.Raises<NullReferenceException>(() => source.Pause(), "Pause");
            t.Raises<NullReferenceException>(() => source.UnPause(), "UnPause");
            t.Raises<NullReferenceException>(() => { bool playing = source.isPlaying; }, "isPlaying");
            t.Raises<NullReferenceException>(() => source.clip = s_Tone, "clip");
            t.Raises<NullReferenceException>(() => source.PlayOneShot(s_Tone), "PlayOneShot with a clip");
            source.PlayOneShot(null);  // no clip: nothing, not even the receiver's check

            AudioSource live = NewSource();
            AudioClip gone = s_Spare;
            KyvexEngine.Object.DestroyImmediate(gone);
#pragma warning disable 618
            t.Raises<NullReferenceException>(() => { bool ready = gone.isReadyToPlay; }, "isReadyToPlay of a destroyed clip");
#pragma warning restore 618
            live.clip = gone;  // no clip: no exception
            live.PlayOneShot(gone);
            t.That(!live.isPlaying, "a destroyed clip plays nothing");
            Done(live);

            var texture = new WebCamTexture();
            KyvexEngine.Object.DestroyImmediate(texture);
            t.Raises<NullReferenceException>(() => texture.Play(), "Play on a destroyed camera texture");
            t.Raises<NullReferenceException>(() => texture.GetPixels32(), "GetPixels32");
            t.Raises<NullReferenceException>(() => { int angle = texture.videoRotationAngle; }, "videoRotationAngle");
            t.Raises<NullReferenceException>(() => texture.deviceName = "x", "deviceName");
        }

        static bool FrontFacing(int flags)
        {
            object device = new WebCamDevice();
            typeof(WebCamDevice).GetField("m_Flags", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(device, flags);
            return ((WebCamDevice)device).isFrontFacing;
        }

        static void Devices(CaseTable t)
        {
            WebCamDevice[] devices = WebCamTexture.devices;
            t.Same(devices.Length, 2, "the two cameras");
            t.Same(devices[0].name + "/" + devices[0].isFrontFacing + " " + devices[1].name + "/" + devices[1].isFrontFacing,
                   "Back Camera/False Front Camera/True", "names and sides in the host's order");
            t.That(FrontFacing(1), "flags 1 face the user");
            t.That(FrontFacing(3), "flags 3 face the user");
            t.That(!FrontFacing(2), "flags 2 do not");
        }

        static void CameraTexture(CaseTable t)
        {
            var byDefault = new WebCamTexture();
            t.Same(AudioWebCamHooks.Requests(byDefault), "Back Camera 0 0 0", "the default camera, no size or rate");
            t.Same(byDefault.width + "x" + byDefault.height, "16x16", "the size before a frame");
            t.Same(byDefault.videoRotationAngle, 0, "the angle before Play");
            t.Same(AudioWebCamHooks.TakeLog(), "Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0",
                   "logged as written");
            KyvexEngine.Object.DestroyImmediate(byDefault);

            var camera = new WebCamTexture("Back Camera", 640, 480);
            camera.requestedFPS = 30;
            t.Same(AudioWebCamHooks.Requests(camera), "Back Camera 640 480 30", "the requests");
            camera.Play();
            t.That(camera.isPlaying, "playing");
            t.That(!camera.didUpdateThisFrame, "no frame yet");
            AudioWebCamHooks.CameraFrame();
            t.That(camera.didUpdateThisFrame, "a frame arrived");
            t.Same(camera.videoRotationAngle, 90, "the host's angle (portrait)");
            Color32[] pixels = camera.GetPixels32();
            t.Same(pixels.Length, 307200, "640 x 480 pixels");
            t.Same(camera.width + "x" + camera.height, "640x480", "the frame's size");
            // Row 0 is the bottom of the picture: red holds the row from the
            // top (479 mod 256), blue the column, green the frame number.
            Color32 first = pixels[0], second = pixels[5 + 640];
            t.Same(first.r + " " + first.g + " " + first.b + " " + first.a, "223 0 0 255", "bottom-left pixel");
            t.Same(second.r + " " + second.b, "222 5", "a pixel of the second row");
            t.Same(camera.GetPixels32(pixels), pixels, "the given array is filled and returned");
            AudioWebCamHooks.CameraFrame();
            t.Same(camera.GetPixels32()[0].g, (byte)1, "the next frame");

            t.Same(camera.GetPixels32(new Color32[10]), null, "an array of another length");
            t.Same(AudioWebCamHooks.TakeLog(), "Input color array length needs to match width * height, but 10 != 640 * 480",
                   "logged with the three numbers");

            camera.Stop();
            t.That(!camera.isPlaying, "stopped");
            Color32[] none = camera.GetPixels32();
            t.Same(AudioWebCamHooks.TakeLog(), "Cannot get pixels when webcam is not running", "a stopped camera");
            t.Same(none.Length, 307200, "a new array of the last size");
            t.Same(none[0].a, (byte)0, "left empty");
            KyvexEngine.Object.DestroyImmediate(camera);
        }

        static void Ads(CaseTable t)
        {
            string[] texts = { null, "", "zone", "rewarded" };
            foreach (string text in texts)
            {
                t.That(!KyvexAdsInternal.CanShowAds(text), "CanShowAds(" + text + ")");
                t.That(!KyvexAdsInternal.Show(text, text, text), "Show(" + text + ")");
            }
            KyvexAdsInternal.RegisterNative();
            KyvexAdsInternal.Init("game", true, false, null);
            KyvexAdsInternal.SetLogLevel(3);
            KyvexAdsInternal.SetCampaignDataURL(null);
            KyvexAdsInternal.RaiseNotification4("unheard", true);
            KyvexAdsInternal.RaiseNotification0();
            string heard = "";
            AdsCallback<string, bool> four = (text, flag) => heard += text + " " + flag + ";";
            AdsCallback zero = () => heard += "zero;";
            KyvexAdsInternal.notification4 += four;
            KyvexAdsInternal.notification0 += zero;
            KyvexAdsInternal.RaiseNotification4("shown", false);
            KyvexAdsInternal.RaiseNotification0();
            KyvexAdsInternal.RaiseNotification5();
            KyvexAdsInternal.notification4 -= four;
            KyvexAdsInternal.notification0 -= zero;
            KyvexAdsInternal.RaiseNotification4("after", true);
            KyvexAdsInternal.RaiseNotification0();
            t.Same(heard, "shown False;zero;", "each notification reaches its subscribers while subscribed");
        }
    }
}
