using System.Collections.Generic;
using KyvexEngine;

namespace KyvexApp
{
    // Moves the camera it is on: with the gyroscope, turned by the rotation
    // rate, its roll levelled a little each frame, and one finger moving it
    // up and back (left half of the screen) or down and forward (right
    // half); without, one finger orbits it, two fingers closer than
    // PinchDistance pan it over the ground and two farther apart zoom it
    // (two exactly PinchDistance apart do neither). A touch on the on-screen
    // controls (the top topMargin or the right rightMargin pixels) freezes it
    // for that frame. Its position stays within the bounds. Main thread only.
    public class GyroCameraController : MonoBehaviour
    {
        public const float PinchDistance = 300;  // pixels

        public float topMargin = 100;    // pixels
        public float rightMargin = 50;   // pixels
        public float levelSpeed = 0.2f;  // degrees a frame
        public float gyroStep = 0.2f;    // distance a frame
        public float orbitSpeed = 0.1f;  // degrees a pixel, scaled by 640 / screen height at Start
        public float panSpeed = 0.05f;
        public float zoomSpeed = 0.25f;
        public float minX = -10, maxX = 10, minY = 0, maxY = 10, minZ = -10, maxZ = 10;
        public bool useGyro;

        // One touch as the controller reads it: screen pixels, origin bottom left.
        public struct TouchPoint
        {
            public Vector2 position;
            public Vector2 delta;  // since the last frame

            public TouchPoint(Vector2 position, Vector2 delta)
            {
                this.position = position;
                this.delta = delta;
            }
        }

        public void SetUseGyro(bool value) { useGyro = value; }

        void Start()
        {
            float scale = 640.0f / Screen.height;
            orbitSpeed *= scale;
            panSpeed *= scale;
            zoomSpeed *= scale;
            Input.gyro.enabled = true;
        }

        void Update()
        {
            var touches = new List<TouchPoint>();
            foreach (Touch touch in Input.touches)
                touches.Add(new TouchPoint(touch.position, touch.deltaPosition));
            Move(touches, useGyro ? Input.gyro.rotationRateUnbiased : Vector3.zero);
        }

        // One frame's movement for these touches and gyroscope rotation rate.
        internal void Move(IList<TouchPoint> touches, Vector3 rotationRate)
        {
            foreach (TouchPoint touch in touches)
                if (touch.position.y > Screen.height - topMargin || touch.position.x > Screen.width - rightMargin)
                    return;
            if (useGyro)
                MoveByGyro(touches, rotationRate);
            else if (touches.Count == 1)
                Orbit(touches[0].delta);
            else if (touches.Count == 2)
                PanOrZoom(touches[0], touches[1]);
            Vector3 p = transform.position;
            transform.position = new Vector3(Mathf.Clamp(p.x, minX, maxX), Mathf.Clamp(p.y, minY, maxY),
                                             Mathf.Clamp(p.z, minZ, maxZ));
        }

        void MoveByGyro(IList<TouchPoint> touches, Vector3 r)
        {
            transform.Rotate(new Vector3(-r.x, -r.y, r.z), Space.Self);
            Vector3 euler = transform.localRotation.eulerAngles;
            Quaternion level = Quaternion.Euler(euler.x, euler.y, 0);
            transform.localRotation = Quaternion.RotateTowards(transform.localRotation, level, levelSpeed);
            if (touches.Count == 1)
            {
                float s = touches[0].position.x < Screen.width / 2 ? gyroStep : -gyroStep;
                transform.Translate(new Vector3(0, s, -s), Space.Self);
            }
        }

        void Orbit(Vector2 d)
        {
            transform.Rotate(Vector3.right, d.y * orbitSpeed, Space.Self);
            transform.Rotate(Vector3.down, d.x * orbitSpeed, Space.World);
        }

        void PanOrZoom(TouchPoint first, TouchPoint second)
        {
            float current = (first.position - second.position).magnitude;
            DebugConsole.Log(AppTexts.LogTouchDistance + current);
            if (current < PinchDistance)
            {
                Vector3 forward = Vector3.ProjectOnPlane(transform.forward, Vector3.up);
                Vector3 right = Vector3.ProjectOnPlane(transform.right, Vector3.up);
                Vector2 d = first.delta;
                transform.Translate(forward * (-d.y) * panSpeed + right * (-d.x) * panSpeed, Space.World);
            }
            else if (current > PinchDistance)
            {
                float previous = ((first.position - first.delta) - (second.position - second.delta)).magnitude;
                transform.Translate((previous - current) * zoomSpeed * new Vector3(0, 1, -1), Space.Self);
            }
        }
    }
}
