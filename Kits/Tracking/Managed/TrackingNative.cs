using System;
using System.Runtime.InteropServices;
using KyvexEngine;

namespace KyvexTracking
{
    // A camera-space pose and status of one target, as the kit reports it:
    // a target point p maps to rotation * p + translation; camera space is x
    // right, y down, z forward; target space x to the page's right, y to its
    // top, z out of its printed face; units those of the target's size.
    [StructLayout(LayoutKind.Sequential)]
    struct NativeTrackableState
    {
        public int status;
        public float width, height;
        public float r00, r01, r02, r10, r11, r12, r20, r21, r22;  // row-major
        public float tx, ty, tz;
    }

    // The pinhole model of the latest camera frame, in its pixels (y down).
    [StructLayout(LayoutKind.Sequential)]
    struct NativeCameraIntrinsics
    {
        public int width, height;
        public float fx, fy, cx, cy;
    }

    // The kit's C entry points, exported by the player that links the kit.
    // Main thread only. Results are 1 for success and 0 for failure unless
    // an entry says otherwise; data sets are named by ids, 0 being none.
    static class TrackingNative
    {
        const string Library = "__Internal";

        [DllImport(Library)] internal static extern void KyvexTrackingSetCameraFrames(string path);
        [DllImport(Library)] internal static extern int KyvexTrackingIsReady();
        [DllImport(Library)] internal static extern int KyvexTrackingStartCamera();
        [DllImport(Library)] internal static extern void KyvexTrackingStopCamera();
        [DllImport(Library)] internal static extern int KyvexTrackingIsCameraRunning();
        // 1 when a new camera frame went through the tracker.
        [DllImport(Library)] internal static extern int KyvexTrackingUpdate();

        [DllImport(Library)] internal static extern int KyvexTrackingCameraSetFlashTorchMode(int on);
        [DllImport(Library)] internal static extern int KyvexTrackingCameraGetFlashTorchMode();
        [DllImport(Library)] internal static extern int KyvexTrackingCameraSetFocusMode(int mode);
        [DllImport(Library)] internal static extern int KyvexTrackingCameraGetFocusMode();
        [DllImport(Library)] internal static extern int KyvexTrackingCameraSetFrameFormat(int format, int enabled);
        [DllImport(Library)] internal static extern int KyvexTrackingCameraIsFrameFormatEnabled(int format);
        [DllImport(Library)] internal static extern int KyvexTrackingCameraGetIntrinsics(out NativeCameraIntrinsics intrinsics);
        // Byte count of the latest frame in the format (0: none); copies when capacity holds it.
        [DllImport(Library)]
        internal static extern int KyvexTrackingCameraGetImage(int format, [In, Out] byte[] pixels, int capacity, out int width,
                                                               out int height);
        // Pixel count of the latest frame (0: none); copies it as RGBA, top row
        // first, to pixels (pinned by the caller) when capacity holds it.
        [DllImport(Library)]
        internal static extern int KyvexTrackingCameraCopyFrameRgba(IntPtr pixels, int capacity, out int width,
                                                                    out int height);
        // 1 when the latest frame was written into the GL texture of that
        // name, 0 when it was there already (or no camera runs), -1 without GL.
        [DllImport(Library)] internal static extern int KyvexTrackingCameraWriteFrameToTexture(uint texture);

        [DllImport(Library)] internal static extern int KyvexTrackingDataSetExists(string path, int storageType);
        [DllImport(Library)] internal static extern int KyvexTrackingCreateDataSet();
        [DllImport(Library)] internal static extern int KyvexTrackingDestroyDataSet(int dataSet);
        [DllImport(Library)] internal static extern int KyvexTrackingLoadDataSet(int dataSet, string path, int storageType);
        [DllImport(Library)] internal static extern int KyvexTrackingActivateDataSet(int dataSet);
        [DllImport(Library)] internal static extern int KyvexTrackingDeactivateDataSet(int dataSet);
        [DllImport(Library)] internal static extern int KyvexTrackingIsDataSetActive(int dataSet);
        // The count of data sets (active ones only when asked); writes at most capacity ids.
        [DllImport(Library)] internal static extern int KyvexTrackingGetDataSets(int activeOnly, [In, Out] int[] ids, int capacity);

        [DllImport(Library)]
        internal static extern int KyvexTrackingGetTrackableState(string name, out NativeTrackableState state);
    }
}
