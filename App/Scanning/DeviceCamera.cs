using KyvexTracking;

namespace KyvexApp
{
    // What the scanner and the camera preview ask of the device camera: the
    // tracking kit's CameraDevice (present while the AR camera runs), its
    // 24-bit RGB frames, and its focus. Kit is the device's; tests put
    // another in its place. Main thread only.
    public class DeviceCamera
    {
        public static readonly DeviceCamera Kit = new DeviceCamera();

        public virtual bool Exists { get { return CameraDevice.Instance != null; } }

        // Whether the RGB frame format is now as asked; false without a camera.
        public virtual bool SetFrameFormat(bool enabled)
        {
            CameraDevice camera = CameraDevice.Instance;
            return camera != null && camera.SetFrameFormat(PixelFormat.RGB888, enabled);
        }

        public virtual void SetFocusMode(FocusMode mode)
        {
            CameraDevice camera = CameraDevice.Instance;
            if (camera != null)
                camera.SetFocusMode(mode);
        }

        // A copy of the latest RGB frame that the caller owns, or null while
        // the format is off or no frame has come.
        public virtual Image GetImage()
        {
            CameraDevice camera = CameraDevice.Instance;
            return camera == null ? null : camera.GetCameraImage(PixelFormat.RGB888);
        }
    }
}
