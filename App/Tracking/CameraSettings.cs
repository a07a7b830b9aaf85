using KyvexEngine;
using KyvexTracking;

namespace KyvexApp
{
    // Applies the AR camera's torch, focus and frame format once, at the
    // first kit update after Start (later updates only see they were
    // applied); a frame format of 0 leaves the camera's formats as they are.
    // Without an AR camera behaviour in the scene nothing is ever applied.
    // Main thread only: the settings apply inside the kit's update.
    public class CameraSettings : MonoBehaviour
    {
        [FieldTooltip("Set flashlight on start?")]
        public bool torchOn;
        [FieldTooltip("What kind focus mode?")]
        public int focusMode = (int)FocusMode.ContinuousAuto;
        public int frameFormat;
        public bool applied;

        void Start()
        {
            VuforiaBehaviour[] cameras = FindObjectsOfType<VuforiaBehaviour>();
            if (cameras.Length > 0)
                cameras[0].RegisterTrackablesUpdatedCallback(ApplySettings);
        }

        public void ApplySettings()
        {
            if (applied)
                return;
            CameraDevice camera = CameraDevice.Instance;
            camera.SetFlashTorchMode(torchOn);
            camera.SetFocusMode(focusMode);
            if (frameFormat != 0)
                camera.SetFrameFormat((PixelFormat)frameFormat, true);
            applied = true;
        }

        public void ToggleTorch()
        {
            torchOn = !torchOn;
            CameraDevice camera = CameraDevice.Instance;
            if (camera != null)
                camera.SetFlashTorchMode(torchOn);
        }
    }
}
