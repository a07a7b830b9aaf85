using System;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // Base of every managed twin of an engine object. The engine reads and
    // writes the two fields below directly (it finds their offsets by name at
    // start-up), so they must stay the first two instance fields in this order.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        // Instance ID of the native object; 0 for a twin never connected.
        // It keeps its value after the native object is gone.
        private int m_InstanceID;
        // The native object; IntPtr.Zero before connection and once it is destroyed.
        private IntPtr m_CachedPtr;

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        // Whether the native object behind this twin still exists.
        internal bool HasNativeObject
        {
            get { return m_CachedPtr != IntPtr.Zero; }
        }
    }
}
