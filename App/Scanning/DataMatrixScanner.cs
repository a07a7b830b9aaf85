using KyvexBarcode;
using KyvexEngine;
using KyvexTracking;

namespace KyvexApp
{
    // Reads DataMatrix codes from the AR camera's frames: once AR runs, the
    // camera's RGB frames are switched on (0.25 s later, again every 0.25 s
    // until the camera takes the format), then every `interval` seconds of
    // frames without a running decode one frame is decoded on a worker
    // thread; a DataMatrix read there is logged and raised as
    // DataMatrixFound on the main thread, through the thread runner's
    // queue. Other symbologies are dropped. A code that stays in view is
    // raised again at every decode: suppressing repeats is the listener's
    // task. When AR stops, the set-up is forgotten, so that its next start
    // sets the camera up again.
    //
    // Main thread: Update, SetUpCamera, the result and the event. The worker
    // reads only the frame (a copy the scanner owns) and the reader, which
    // one decode uses at a time, and clears `decoding` last; a decode that
    // throws ends its worker (the runner logs it) and scanning goes on.
    public class DataMatrixScanner : MonoBehaviour
    {
        public const float SetUpDelay = 0.25f;  // seconds after AR starts, and between failed set-ups

        public VuforiaBehaviour arBehaviour;
        // The camera set-up was scheduled and, once it ran, whether the camera took the format.
        public bool setUpDone;
        public float elapsed;           // seconds of frames since the last capture
        public float interval = 1.0f;   // seconds between captures
        public event DataMatrixHandler DataMatrixFound;

        internal BarcodeReader reader = new BarcodeReader();
        internal DeviceCamera deviceCamera = DeviceCamera.Kit;
        volatile bool m_Decoding;

        // A decode runs on a worker thread.
        public bool decoding { get { return m_Decoding; } }

        void Start()
        {
            arBehaviour = FindObjectOfType<VuforiaBehaviour>();
        }

        void Update()
        {
            if (arBehaviour == null)
                return;
            if (!arBehaviour.enabled)
            {
                if (setUpDone)
                    ResetCameraSetUp();
                return;
            }
            if (!setUpDone)
            {
                setUpDone = true;
                ThreadRunner.Instance.QueueOnMainThread(SetUpCamera, SetUpDelay);
            }
            if (!deviceCamera.Exists || m_Decoding)
                return;
            elapsed += Time.deltaTime;
            if (elapsed < interval)
                return;
            Image image = deviceCamera.GetImage();
            if (image != null)
            {
                m_Decoding = true;
                ThreadRunner runner = ThreadRunner.Instance;
                runner.RunAsync(() => Decode(runner, image));
            }
            elapsed -= interval;
        }

        // Switches the RGB frames off and on again; a camera that refuses them
        // leaves setUpDone false, so the next update schedules another try.
        public void SetUpCamera()
        {
            if (this == null)
                return;  // the scanner went with its scene
            deviceCamera.SetFrameFormat(false);
            setUpDone = deviceCamera.SetFrameFormat(true);
            deviceCamera.SetFocusMode(FocusMode.ContinuousAuto);
        }

        public void ResetCameraSetUp()
        {
            setUpDone = false;
        }

        // Worker thread.
        void Decode(ThreadRunner runner, Image image)
        {
            try
            {
                Result result = reader.Decode(image.Pixels, image.BufferWidth, image.BufferHeight, BitmapFormat.RGB24);
                if (result != null)
                    runner.QueueOnMainThread(() => OnResult(result));
            }
            finally
            {
                m_Decoding = false;
            }
        }

        void OnResult(Result result)
        {
            if (this == null || result.BarcodeFormat != BarcodeFormat.DATA_MATRIX)
                return;
            DebugConsole.Log(AppTexts.LogScanPrefix + result.Text);
            DataMatrixHandler handlers = DataMatrixFound;
            if (handlers != null)
                handlers(new DataMatrix(result.Text));
        }
    }
}
