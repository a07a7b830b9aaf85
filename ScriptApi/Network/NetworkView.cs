using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // The component that makes a game object known to the network: its view
    // ID names it on every peer, and the engine keeps the observed
    // component's state in step with the other peers.
    public sealed class NetworkView : Behaviour
    {
        public NetworkViewID viewID
        {
            get { NetworkViewID value; INTERNAL_get_viewID(out value); return value; }
        }

        // 0 not synchronised, 1 reliable with delta compression, 2 unreliable.
        public extern int stateSynchronization { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The view's group (0 to 31).
        public extern int group { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_viewID(out NetworkViewID value);
    }
}
