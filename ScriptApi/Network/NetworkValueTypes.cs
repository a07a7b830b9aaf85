using System.Runtime.InteropServices;

// The value types of the legacy multiplayer layer that calls and state
// messages carry to scripts. Their layouts are the engine's: it fills them
// in place.
namespace KyvexEngine
{
    // A connected player: the server is 0, clients count up from 1; -1 is no player.
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(int index) { this.index = index; }

        public static bool operator ==(NetworkPlayer lhs, NetworkPlayer rhs) { return lhs.index == rhs.index; }
        public static bool operator !=(NetworkPlayer lhs, NetworkPlayer rhs) { return lhs.index != rhs.index; }
        public override bool Equals(object other) { return other is NetworkPlayer && ((NetworkPlayer)other).index == index; }
        public override int GetHashCode() { return index.GetHashCode(); }
        public override string ToString() { return index.ToString(); }
    }

    // The name of a network view on every peer: a scene ID (with its level
    // prefix) or an ID allocated from a player's batch.
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkViewID
    {
        internal int levelPrefix;
        internal int id;
        internal int type;  // 0 allocated, 1 scene

        // The ID no view carries.
        public static NetworkViewID unassigned { get { return new NetworkViewID(); } }

        public bool isScene { get { return type == 1; } }

        public static bool operator ==(NetworkViewID lhs, NetworkViewID rhs)
        {
            return lhs.levelPrefix == rhs.levelPrefix && lhs.id == rhs.id && lhs.type == rhs.type;
        }
        public static bool operator !=(NetworkViewID lhs, NetworkViewID rhs) { return !(lhs == rhs); }
        public override bool Equals(object other) { return other is NetworkViewID && (NetworkViewID)other == this; }
        public override int GetHashCode() { return id ^ (levelPrefix << 16) ^ (type << 30); }

        // The engine's text of the ID.
        public override string ToString()
        {
            return isScene ? string.Format(ScriptApiTexts.SceneViewIDFormat, (uint)id, (uint)levelPrefix)
                           : string.Format(ScriptApiTexts.AllocatedViewIDFormat, (uint)id);
        }
    }

    // What a script learns of an arriving call or state: when it was sent,
    // by whom, and for which view.
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkMessageInfo
    {
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;

        // Seconds on the sender's clock; -1 without a timestamp.
        public double timestamp { get { return m_TimeStamp; } }
        public NetworkPlayer sender { get { return m_Sender; } }
        // The view the message is for; unassigned for an instantiation.
        public NetworkViewID viewID { get { return m_ViewID; } }
    }
}
