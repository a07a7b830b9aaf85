using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using KyvexEngine;

namespace KyvexEngineTests
{
    // The calls the rendering and Game Center stand-ins recorded since the
    // last Take, one "Name arguments" line each.
    public static class CallLog
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Take();
    }

    public static class RenderingFixture
    {
        // What the quality settings answer as the active colour space (1: linear).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetColorSpace(int space);

        // Whether the Game Center stand-in reports a logged-in player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetAuthenticated(bool authenticated);

        public static object Field(object target, string name)
        {
            return target.GetType().GetField(name, BindingFlags.Instance | BindingFlags.NonPublic).GetValue(target);
        }

        public static void RunFinalizer(object target)
        {
            try
            {
                target.GetType().GetMethod("Finalize", BindingFlags.Instance | BindingFlags.NonPublic).Invoke(target, null);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }
    }

    public static class CameraCases
    {
        static IntPtr Handle(Display d) { return (IntPtr)RenderingFixture.Field(d, "nativeDisplay"); }

        static void Recreate(params IntPtr[] handles) { EngineSide.Call("Display", "RecreateDisplayList", (object)handles); }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                CallLog.Take();
                t.Same(Display.displays.Length, 1, "one display at start");
                t.That(object.ReferenceEquals(Display.main, Display.displays[0]), "the main display is the first");
                t.Same(Handle(Display.main), IntPtr.Zero, "the default display's handle");

                Display.main.Activate();
                t.Same(CallLog.Take(), "Activate 0 0 0 60\n", "Activate() defaults");
                Display.main.Activate(640, 480, 30);
                t.Same(CallLog.Take(), "Activate 0 640 480 30\n", "Activate with values");

                Vector3 at = Display.RelativeMouseAt(new Vector3(100.7f, -3.2f, 0.0f));
                t.Bits(at, new Vector3(100.0f, -3.0f, 2.0f), "mouse position truncated toward zero, display index last");

                int changes = 0;
                Display.DisplaysChangedDelegate counter = () => ++changes;
                Display.displaysChanged += counter;
                Recreate(new IntPtr(5), new IntPtr(6));
                EngineSide.Call("Display", "FireDisplaysUpdated");
                t.Same(changes, 1, "displaysChanged raised");
                t.Same(Display.displays.Length, 2, "two displays");
                t.Same(Handle(Display.main), new IntPtr(5), "main display is the first handle");

                // An empty list is taken as given: no displays, and the main
                // display keeps its value.
                Display mainBefore = Display.main;
                t.Raises<IndexOutOfRangeException>(() => Recreate(), "an empty display list");
                t.Same(Display.displays.Length, 0, "no displays after an empty list");
                t.That(object.ReferenceEquals(Display.main, mainBefore), "main display kept after an empty list");
                t.Raises<NullReferenceException>(() => Recreate(null), "no display list");
                Recreate(new IntPtr(5), new IntPtr(6));
                Display.displaysChanged -= counter;
                EngineSide.Call("Display", "FireDisplaysUpdated");
                t.Same(changes, 1, "a removed handler is not called");

                string fired = "";
                Camera.preRenderCallback = null;
                EngineSide.Call("Camera", "FireOnPreRender", (object)null);
                Camera.preRenderCallback += cam => fired += "a";
                Camera.preRenderCallback += cam => fired += "b";
                EngineSide.Call("Camera", "FireOnPreRender", (object)null);
                t.Same(fired, "ab", "pre-render handlers in the order combined");
                Camera.preRenderCallback = null;

                // Release, Dispose and the finaliser free the buffer once.
                ComputeBuffer released = new ComputeBuffer(4, 16, ComputeBufferType.Default);
                FieldInfo handle = typeof(ComputeBuffer).GetField("bufferPtr", BindingFlags.Instance | BindingFlags.NonPublic);
                t.That((IntPtr)handle.GetValue(released) != IntPtr.Zero, "a new buffer holds its native buffer");
                released.Release();
                t.That((IntPtr)handle.GetValue(released) == IntPtr.Zero, "a released buffer holds none");
                released.Dispose();
                RenderingFixture.RunFinalizer(released);
                t.Same(CallLog.Take(), "FreeBuffer\n", "released, disposed and finalised");
                ComputeBuffer dropped = new ComputeBuffer(4, 16, ComputeBufferType.Default);
                RenderingFixture.RunFinalizer(dropped);
                GC.SuppressFinalize(dropped);
                t.Same(CallLog.Take(), "FreeBuffer\n", "a buffer left to the finaliser");
            });
        }
    }
}
