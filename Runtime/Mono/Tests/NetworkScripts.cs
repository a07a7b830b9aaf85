// Scripts of the network tests: remote procedure call targets of every
// argument kind, two scripts declaring one call, a script that packs its
// state in OnSerializeNetworkView and scripts that hear
// OnNetworkInstantiate. Each reports to NetworkLog as "<game object> <what>".
using System;
using System.Collections;
using System.Globalization;
using KyvexEngine;

namespace KyvexTests
{
    public static class NetworkLog
    {
        static string s_Text = "";

        public static void Add(string entry) { s_Text += entry + "\n"; }
        public static string Take() { string taken = s_Text; s_Text = ""; return taken; }

        public static string Number(double value) { return value.ToString("R", CultureInfo.InvariantCulture); }
        public static string Vector(KyvexEngine.Vector3 v) { return Number(v.x) + "," + Number(v.y) + "," + Number(v.z); }
    }

    public class CallTarget : MonoBehaviour
    {
        [RPC]
        void Hit(int count, string label, KyvexEngine.Vector3 at, NetworkMessageInfo info)
        {
            NetworkLog.Add(name + " Hit " + count + " " + label + " " + NetworkLog.Vector(at) + " from " + info.sender + " at " +
                           NetworkLog.Number(info.timestamp) + " view " + info.viewID);
        }

        [RPC]
        void Only(NetworkMessageInfo info) { NetworkLog.Add(name + " Only from " + info.sender); }

        [RPC]
        void Values(bool flag, float ratio, Quaternion turn, NetworkPlayer player, NetworkViewID view)
        {
            NetworkLog.Add(name + " Values " + flag + " " + NetworkLog.Number(ratio) + " " + NetworkLog.Number(turn.w) + " " + player +
                           " " + view);
        }

        [RPC]
        void Arrays(int[] numbers, byte[] bytes, KyvexEngine.Vector3[] points)
        {
            NetworkLog.Add(name + " Arrays " + string.Join(",", numbers) + " " + BitConverter.ToString(bytes) + " " + points.Length +
                           " " + (points.Length > 0 ? NetworkLog.Vector(points[points.Length - 1]) : "-"));
        }

        [RPC]
        void Texts(string[] texts) { NetworkLog.Add(name + " Texts " + texts.Length); }

        [RPC]
        IEnumerator Later(int value)
        {
            NetworkLog.Add(name + " Later " + value);
            yield return null;
            NetworkLog.Add(name + " Later resumed");
        }

        void Plain(int value) { NetworkLog.Add(name + " Plain " + value); }
    }

    // Both declare Pair; the first refuses negative values by throwing.
    public class FirstPair : MonoBehaviour
    {
        [RPC]
        void Pair(int value)
        {
            NetworkLog.Add(name + " first " + value);
            if (value < 0)
                throw new InvalidOperationException("first refused " + value);
        }
    }

    public class SecondPair : MonoBehaviour
    {
        [RPC]
        void Pair(int value) { NetworkLog.Add(name + " second " + value); }
    }

    // Call names come from the class and its script base classes.
    public class CallBase : MonoBehaviour
    {
        [RPC]
        void FromBase() {}
    }

    public class CallDerived : CallBase
    {
        [RPC]
        void FromDerived() {}
        void NotACall() {}
    }

    // Packs its state; a writer takes the values of Next, a reader logs them.
    public class StateScript : MonoBehaviour
    {
        static int s_Score = 5;
        static float s_Speed = 1.5f;
        static KyvexEngine.Vector3 s_Place = new KyvexEngine.Vector3(1, 2, 3);
        static bool s_Alive = true;

        public static string Next(int score)
        {
            s_Score = score;
            s_Speed += 1;
            return "next";
        }

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            int score = s_Score;
            float speed = s_Speed;
            KyvexEngine.Vector3 place = s_Place;
            bool alive = s_Alive;
            stream.Serialize(ref score);
            stream.Serialize(ref speed);
            stream.Serialize(ref place);
            stream.Serialize(ref alive);
            if (stream.isReading)
                NetworkLog.Add(name + " read " + score + " " + NetworkLog.Number(speed) + " " + NetworkLog.Vector(place) + " " + alive +
                               " from " + info.sender + " view " + info.viewID);
            else
                NetworkLog.Add(name + " wrote " + score + " with " + NetworkLog.Number(info.timestamp) + " " + info.sender + " " +
                               info.viewID);
        }
    }

    public class InstantiateProbe : MonoBehaviour
    {
        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            NetworkLog.Add(name + " instantiated by " + info.sender + " at " + NetworkLog.Number(info.timestamp) + " view " +
                           info.viewID + " " + GetComponent<NetworkView>().viewID);
        }
    }

    public class InstantiateWrongProbe : MonoBehaviour
    {
        void OnNetworkInstantiate(int value) { NetworkLog.Add(name + " wrong " + value); }
    }
}

namespace KyvexTests
{
    // Declares Plain as a call, so that the name travels; CallTarget's Plain lacks the attribute.
    public class PlainCall : MonoBehaviour
    {
        [RPC]
        void Plain(int value) { NetworkLog.Add(name + " PlainCall " + value); }
    }
}
