using System;
using System.Runtime.Serialization;
using KyvexEngine;

namespace KyvexEngineTests
{
    // The network value types as scripts see them (equality and the view
    // ID's text, which is the engine's), and a BitStream that no
    // OnSerializeNetworkView has bound.
    public static class NetworkCases
    {
        // An ID laid out as the engine fills one: level prefix, ID, type.
        static unsafe NetworkViewID ViewID(int levelPrefix, int id, int type)
        {
            NetworkViewID viewID = NetworkViewID.unassigned;
            int* words = (int*)&viewID;
            words[0] = levelPrefix;
            words[1] = id;
            words[2] = type;
            return viewID;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                t.Same(ViewID(3, 17, 1).ToString(), "SceneID: 17 Level Prefix: 3", "scene ID text");
                t.Same(ViewID(0, 900, 0).ToString(), "AllocatedID: 900", "allocated ID text");
                t.That(ViewID(0, 5, 0) == ViewID(0, 5, 0), "equal IDs");
                t.That(ViewID(0, 5, 0) != ViewID(0, 5, 1), "the type tells IDs apart");
                t.That(ViewID(1, 5, 1) != ViewID(2, 5, 1), "the level prefix tells scene IDs apart");
                t.That(NetworkViewID.unassigned == new NetworkViewID(), "unassigned is all zero");
                t.That(ViewID(0, 5, 1).isScene && !ViewID(0, 5, 0).isScene, "scene flag");
                t.That(new NetworkPlayer(2) == new NetworkPlayer(2) && new NetworkPlayer(2) != new NetworkPlayer(0), "player equality");
                t.Same(new NetworkPlayer(-1).ToString(), "-1", "player text");
                t.Same(new NetworkMessageInfo().viewID, NetworkViewID.unassigned, "an empty message info names no view");

                var unbound = (BitStream)FormatterServices.GetUninitializedObject(typeof(BitStream));
                const string outside = "The BitStream can only be used inside OnSerializeNetworkView.";
                t.Raises<NullReferenceException>(() => { bool reading = unbound.isReading; }, "isReading outside", outside);
                t.Raises<NullReferenceException>(() => { int value = 1; unbound.Serialize(ref value); }, "Serialize outside", outside);
            });
        }
    }
}
