using System;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexTracking
{
    // The AR camera: runs the tracking kit on the camera of its game object.
    // While it is enabled the kit's camera runs (enabled is whether AR runs;
    // a camera that cannot start, for want of camera frames, switches the
    // behaviour off at its first update). One AR camera runs at a time. Each frame it steps the kit by one
    // camera frame, then, in order: every trackable behaviour hears its
    // status (handlers are called on changes), the found ones take their
    // poses (this camera stands at the world origin looking along +z), the
    // camera's projection follows the kit's intrinsics and the viewport, the
    // frame is drawn as the video background (on videoBackground, see
    // VideoBackground; none is drawn without one), and the trackables-updated
    // callbacks run. The projection and the background's fit also follow a
    // viewport that changed (the device turned) while no new frame came, as
    // when the camera holds its last frame: the picture keeps its aspect.
    //
    // Main thread only. A callback that throws is logged and the next one
    // runs; callbacks registered during a run count from the next frame.
    public class VuforiaBehaviour : MonoBehaviour
    {
        // The renderer the camera frame is drawn on: a child of this camera.
        public Renderer videoBackground;

        readonly List<Action> m_TrackablesUpdated = new List<Action>();
        Camera m_Camera;
        VideoBackground m_Background;
        int m_ViewWidth, m_ViewHeight;  // pixels: the viewport the projection and the background were fitted to

        public void RegisterTrackablesUpdatedCallback(Action callback)
        {
            m_TrackablesUpdated.Add(callback);
        }

        public bool UnregisterTrackablesUpdatedCallback(Action callback)
        {
            return m_TrackablesUpdated.Remove(callback);
        }

        internal VideoBackground Background { get { return m_Background; } }

        void OnEnable()
        {
            TrackingNative.KyvexTrackingStartCamera();
        }

        void OnDisable()
        {
            TrackingNative.KyvexTrackingStopCamera();
        }

        void Start()
        {
            transform.position = Vector3.zero;
            transform.rotation = Quaternion.identity;
            m_Camera = GetComponent<Camera>();
            if (m_Camera != null && videoBackground != null)
                m_Background = VideoBackground.Make(m_Camera, videoBackground);
        }

        // The camera is started again when another AR camera stopped it
        // (the one of the scene this one replaced).
        void Update()
        {
            if (TrackingNative.KyvexTrackingIsCameraRunning() == 0 && TrackingNative.KyvexTrackingStartCamera() == 0)
            {
                enabled = false;
                return;
            }
            Step();
        }

        void OnDestroy()
        {
            if (m_Background != null)
                m_Background.Destroy();
        }

        // One camera frame through the kit and everything that follows it.
        internal void Step()
        {
            bool newFrame = TrackingNative.KyvexTrackingUpdate() != 0;
            TrackerManager.Instance.UpdateTrackables();
            NativeCameraIntrinsics k;
            if (m_Camera != null && TrackingNative.KyvexTrackingCameraGetIntrinsics(out k) != 0)
            {
                bool viewChanged = m_Camera.pixelWidth != m_ViewWidth || m_Camera.pixelHeight != m_ViewHeight;
                if (newFrame || viewChanged)
                {
                    m_ViewWidth = m_Camera.pixelWidth;
                    m_ViewHeight = m_Camera.pixelHeight;
                    m_Camera.projectionMatrix = CameraProjection.FromIntrinsics(
                        k, m_ViewWidth, m_ViewHeight, m_Camera.nearClipPlane, m_Camera.farClipPlane);
                }
                if (m_Background != null && newFrame)
                    m_Background.ShowLatestFrame(k.width, k.height);
                else if (m_Background != null && viewChanged)
                    m_Background.Fit(k.width, k.height);
            }
            foreach (Action callback in m_TrackablesUpdated.ToArray())
            {
                try
                {
                    callback();
                }
                catch (Exception e)
                {
                    Debug.LogException(e);
                }
            }
        }
    }
}
