using System;
using System.Collections.Generic;
using KyvexEngine;

// The second layout of the safe-read fixture scripts: the classes of
// TestScriptsV1.cs with fields retyped, renamed, removed and added.
namespace KyvexSafeRead
{
    public class Numbers
    {
        public float toFloat;
        public long toLong;
        public int longToInt = 77;
        public int floatToInt = 77;
        public byte toByte;
        public uint toUInt;
        public bool toBool = true;
        public float toFloatFromDouble;
        public string toString = "init";
        public int stringToInt = 77;
        public int newName = 11;                          // was oldName, no former name given
        [FormerlySerializedAs("formerly")] public int renamed;
        [FormerlySerializedAs("firstFormer")] [FormerlySerializedAs("secondFormer")] public int renamedTwice;
        public int one;
    }

    [Serializable]
    public class Watcher : ISerializationCallbackReceiver
    {
        public static string log = "";
        public int v;
        public void OnBeforeSerialize() { log += "watcher.before "; }
        public void OnAfterDeserialize() { log += "watcher.after "; }
        public static string TakeLog() { string l = log; log = ""; return l; }
    }

    public class Shapes
    {
        public Vector3 partial = new Vector3(7, 7, 7);
        public Color packed = new Color(0.5f, 0.5f, 0.5f, 0.5f);
        public float[] toFloats;
        public float[] sameLength = new float[3];
        public float[] longer = new float[5];
        public int[] scalarToArray = { 9, 9 };
        public Watcher watcher;                           // not stored
    }

    [Serializable] public class Item { public int id; public string label = "keep"; public int extra = 8; }

    public class Items : ISerializationCallbackReceiver
    {
        public Item[] reused = { new Item(), new Item() };
        public Item[] replaced = { new Item(), new Item(), new Item() };
        public List<int> list;
        public void OnBeforeSerialize() { Watcher.log += "items.before "; }
        public void OnAfterDeserialize() { Watcher.log += "items.after(" + (list != null ? list.Count : -1) + ") "; }
    }

    public class Mover : MonoBehaviour
    {
        public float speed;
        public int newName = 11;
    }
}
