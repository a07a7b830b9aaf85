using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The stream a script packs its state into, or reads it from, in
    // OnSerializeNetworkView: the same Serialize calls on both sides, in the
    // same order. Floats (alone or in vectors and rotations) that moved no
    // more than maxDelta since the last state sent count as unchanged.
    // The engine makes the stream and binds it for the length of the call;
    // used outside it, every member throws a NullReferenceException.
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;  // the engine's state packer while bound

        const float kDefaultMaxDelta = 0.00001F;

        // Streams are made by the engine only.
        internal BitStream() {}

        public extern bool isReading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isWriting { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void Serialize(ref bool value) { Serializeb(ref value); }
        public void Serialize(ref int value) { Serializei(ref value); }
        public void Serialize(ref float value) { Serializef(ref value, kDefaultMaxDelta); }
        public void Serialize(ref float value, float maxDelta) { Serializef(ref value, maxDelta); }
        public void Serialize(ref Vector3 value) { INTERNAL_CALL_Serializev(ref value, kDefaultMaxDelta); }
        public void Serialize(ref Vector3 value, float maxDelta) { INTERNAL_CALL_Serializev(ref value, maxDelta); }
        public void Serialize(ref Quaternion value) { INTERNAL_CALL_Serializeq(ref value, kDefaultMaxDelta); }
        public void Serialize(ref Quaternion value, float maxDelta) { INTERNAL_CALL_Serializeq(ref value, maxDelta); }
        public void Serialize(ref NetworkPlayer value) { Serializei(ref value.index); }
        public void Serialize(ref NetworkViewID value) { INTERNAL_CALL_Serializen(ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializeb(ref bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializei(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializef(ref float value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Serializev(ref Vector3 value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Serializeq(ref Quaternion value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Serializen(ref NetworkViewID value);
    }
}
