using System;
using System.Runtime.InteropServices;
using KyvexEngine;

namespace KyvexEngineTests
{
    public static class ServiceCases
    {
        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                t.That(!Input.GetKeyDown(KeyCode.None), "key code 0 is never down");
                foreach (int key in new[] { 570, -1 })
                    t.Raises<ArgumentException>(() => Input.GetKeyDown((KeyCode)key), "key " + key, "Invalid KeyCode enum.");
                foreach (int button in new[] { 7, -1 })
                    t.Raises<ArgumentException>(() => Input.GetMouseButtonDown(button), "button " + button, "Invalid mouse button index.");
                t.Same(Input.touches.Length, 0, "no touches");
                t.That(object.ReferenceEquals(Input.gyro, Input.gyro), "one main gyroscope");
                t.That(Input.touchSupported, "touch supported");

                t.Same(Marshal.SizeOf(typeof(Touch)), 40, "touch size");
                var offsets = new[] { "m_FingerId:0", "m_Position:4", "m_RawPosition:12", "m_PositionDelta:20", "m_TimeDelta:28", "m_TapCount:32", "m_Phase:36" };
                foreach (string row in offsets)
                {
                    string[] parts = row.Split(':');
                    t.Same(Marshal.OffsetOf(typeof(Touch), parts[0]).ToInt32(), int.Parse(parts[1]), "offset of " + parts[0]);
                }

                // Null messages: Log and LogError log the placeholder; the others raise.
                LogFixture.TakeEntries();
                Debug.Log(null);
                Debug.LogError(null);
                t.Same(LogFixture.TakeEntries(), "3:Null\n0:Null\n", "placeholder entries");
                t.Raises<NullReferenceException>(() => Debug.LogWarning(null), "LogWarning of null");
                t.Raises<NullReferenceException>(() => Debug.LogError(null, null), "LogError of null with a context");
                foreach (int level in new[] { 3, -1 })
                {
                    EngineSide.Call("Debug", "Internal_Log", level, "checked", null);
                    t.Same(LogFixture.TakeEntries(), "1:checked\n", "level " + level);
                }
            });
        }
    }
}
