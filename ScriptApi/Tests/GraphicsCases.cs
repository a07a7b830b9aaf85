using System;
using System.Runtime.InteropServices;
using KyvexEngine;

namespace KyvexEngineTests
{
    public static class GraphicsCases
    {
        // Three engine event records of 8 bytes: sphere index, then four state bytes.
        static void Send(CullingGroup group, int count)
        {
            long[] records = { 0, 1, 2 };
            GCHandle pin = GCHandle.Alloc(records, GCHandleType.Pinned);
            try
            {
                EngineSide.Call("CullingGroup", "SendEvents", group, pin.AddrOfPinnedObject(), count);
            }
            finally
            {
                pin.Free();
            }
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                CallLog.Take();
                GL.Clear(false, true, new Color(0.5f, 0.25f, 0, 1));
                GL.Clear(true, true, Color.black, 0.5f);
                t.Same(CallLog.Take(), "Clear 0 1 0.5 0.25 0 1 1\nClear 1 1 0 0 0 1 0.5\n", "clear flags and depth");

                t.Same(LayerMask.GetMask("Default", "UI"), 33, "layers 0 and 5");
                t.Same(LayerMask.GetMask("Default", "No Such Layer", "UI"), 33, "an unknown name adds nothing");
                t.Same(LayerMask.GetMask(), 0, "no names");
                t.Raises<NullReferenceException>(() => LayerMask.GetMask(null), "a null list");

                CullingGroup group = new CullingGroup();
                string seen = "";
                Send(group, 3);
                group.onStateChanged = e => seen += e.index;
                Send(group, 0);
                t.Same(seen, "", "no handler or no events: nothing delivered");
                Send(group, 3);
                t.Same(seen, "012", "events in array order");
                seen = "";
                group.onStateChanged = e =>
                {
                    seen += e.index;
                    if (e.index == 1)
                        group.onStateChanged = null;
                };
                t.Raises<NullReferenceException>(() => Send(group, 3), "a handler that removed itself");
                t.Same(seen, "01", "the events before it arrived");
                group.onStateChanged = e => group.onStateChanged = x => seen += "new" + x.index;
                seen = "";
                Send(group, 3);
                t.Same(seen, "new1new2", "a replaced handler counts at once");
                t.Raises<NullReferenceException>(() => Send(null, 3), "no culling group");
            });
        }
    }
}
