namespace KyvexTracking
{
    // Pixel formats of camera images; only RGB888 is delivered.
    public enum PixelFormat
    {
        Unknown = 0,
        RGB888 = 2,  // 3 bytes a pixel, R then G then B, rows top to bottom
    }

    // Focus modes the camera takes (its focus is fixed, so every mode is accepted).
    public enum FocusMode
    {
        Normal = 0,
        TriggerAuto = 1,
        ContinuousAuto = 2,
        Infinity = 3,
        Macro = 4,
    }

    // A camera frame copied for its caller, who owns it (a worker thread may read it).
    public sealed class Image
    {
        public PixelFormat Format { get; private set; }
        public byte[] Pixels { get; private set; }
        public int BufferWidth { get; private set; }   // pixels
        public int BufferHeight { get; private set; }  // pixels

        internal Image(PixelFormat format, byte[] pixels, int width, int height)
        {
            Format = format;
            Pixels = pixels;
            BufferWidth = width;
            BufferHeight = height;
        }
    }

    // The device camera while the AR camera runs: torch, focus, the frame
    // formats callers receive, and copies of the latest frame. Instance is
    // null until the kit has made the camera (the AR camera behaviour starts
    // it). Main thread only.
    public sealed class CameraDevice
    {
        static readonly CameraDevice s_Instance = new CameraDevice();

        public static CameraDevice Instance
        {
            get { return TrackingNative.KyvexTrackingIsCameraRunning() != 0 ? s_Instance : null; }
        }

        CameraDevice() {}

        // Our cameras have no torch: false, though the mode asked for is kept.
        public bool SetFlashTorchMode(bool on) { return TrackingNative.KyvexTrackingCameraSetFlashTorchMode(on ? 1 : 0) != 0; }

        public bool SetFocusMode(int mode) { return TrackingNative.KyvexTrackingCameraSetFocusMode(mode) != 0; }
        public bool SetFocusMode(FocusMode mode) { return SetFocusMode((int)mode); }

        // Whether images in that format are made for callers; only RGB888 can be enabled.
        public bool SetFrameFormat(PixelFormat format, bool enabled)
        {
            return TrackingNative.KyvexTrackingCameraSetFrameFormat((int)format, enabled ? 1 : 0) != 0;
        }

        // A copy of the latest frame in that format, or null when the format
        // is not enabled or no frame has arrived yet.
        public Image GetCameraImage(PixelFormat format)
        {
            int width, height;
            int size = TrackingNative.KyvexTrackingCameraGetImage((int)format, null, 0, out width, out height);
            if (size == 0)
                return null;
            var pixels = new byte[size];
            if (TrackingNative.KyvexTrackingCameraGetImage((int)format, pixels, size, out width, out height) != size)
                return null;
            return new Image(format, pixels, width, height);
        }

        // What was asked of the camera last, for checks.
        internal bool FlashTorchMode { get { return TrackingNative.KyvexTrackingCameraGetFlashTorchMode() != 0; } }
        internal int FocusMode { get { return TrackingNative.KyvexTrackingCameraGetFocusMode(); } }
        internal bool IsFrameFormatEnabled(PixelFormat format)
        {
            return TrackingNative.KyvexTrackingCameraIsFrameFormatEnabled((int)format) != 0;
        }
    }
}
