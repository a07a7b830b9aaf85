using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // Buffer kinds; 2 and 4 carry a hidden counter; 256 holds the arguments
    // of an indirect draw.
    [Flags]
    public enum ComputeBufferType
    {
        Default = 0,
        Raw = 1,
        Append = 2,
        Counter = 4,
        IndirectArguments = 256
    }

    // A GPU data buffer owned by script code. The first field holds the
    // native buffer; Release, Dispose or collection free it once.
    public sealed class ComputeBuffer : IDisposable
    {
        internal IntPtr bufferPtr;

        public ComputeBuffer(int count, int stride, ComputeBufferType type)
        {
            bufferPtr = IntPtr.Zero;
            InitBuffer(this, count, stride, type);
        }

        public ComputeBuffer(int count, int stride) : this(count, stride, ComputeBufferType.Default) {}

        ~ComputeBuffer() { Dispose(false); }

        public void Dispose()
        {
            Dispose(true);
            GC.SuppressFinalize(this);
        }

        public void Release() { Dispose(); }

        void Dispose(bool disposing)
        {
            DestroyBuffer(this);
            bufferPtr = IntPtr.Zero;
        }

        // Copies whole elements, at most what the buffer holds.
        public void SetData(Array data)
        {
            if (data == null)
                throw new NullReferenceException();
            InternalSetData(data, Marshal.SizeOf(data.GetType().GetElementType()));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void InitBuffer(ComputeBuffer buf, int count, int stride, ComputeBufferType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DestroyBuffer(ComputeBuffer buf);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalSetData(Array data, int elemSize);

        // Only buffers with a counter give one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CopyCount(ComputeBuffer src, ComputeBuffer dst, int dstOffset);
    }
}
