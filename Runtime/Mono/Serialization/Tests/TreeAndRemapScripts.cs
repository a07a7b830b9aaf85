using System;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexEngine
{
    // An engine object class that only scripts know (no native twin of its own).
    public class Enemy : Object {}
}

namespace Game
{
    [Serializable] public class Inner { public int v; }
}

namespace KyvexTests
{
    // Type-tree fixtures: one shape per class.
    public class TreeBool { public bool b; public int after; }
    public class TreeChar { public char c; }
    public class TreeEnums { public IntEnum i; public ByteEnum b; public ShortEnum s; public int after; }
    public class TreeColors { public Color32 c32; public Color c; }
    public class TreeMask { public LayerMask mask; }
    public class TreeBytes { public byte[] bytes; public int after; }
    public class TreeInner { public Game.Inner inner; public List<Game.Inner> inners; }
    public class TreeEnemy { public Enemy enemy; }
    public class TreeStyle { public GUIStyle style; public int after; }
    public class TreeInts
    {
        public int[] values;
        public static TreeInts WithLength(int n) { return new TreeInts { values = new int[n] }; }
    }

    // Remap fixtures.
    public class NumericOnly { public int a; public string s; public float[] f; public Nested nested; }

    [Serializable] public class RefNested { public FieldProbe probe; }
    public class RefNestedHolder
    {
        public RefNested nested;
        public RefNested[] items;
        public List<FieldProbe> list;
        public static RefNestedHolder WithItems(FieldProbe a, FieldProbe b, FieldProbe c)
        {
            var h = new RefNestedHolder();
            h.items = new[] { new RefNested { probe = a }, new RefNested { probe = b }, new RefNested { probe = c } };
            return h;
        }
    }

    public class RemapCallbacks : ISerializationCallbackReceiver
    {
        public static string log = "";
        public FieldProbe probe;
        public void OnBeforeSerialize() { log += "before "; }
        public void OnAfterDeserialize() { log += "after "; }
        public static string TakeLog() { string l = log; log = ""; return l; }
    }
}

namespace KyvexTests
{
    // Swapped-order fixtures.
    public class SwapInt { public int i; }
    public class SwapShortThenInt { public ushort u; public int next; }
    public class SwapDouble { public double d; }
    public class SwapColor32 { public Color32 c; }
    public class SwapMatrix { public Matrix4x4 m; }
    public class SwapStringThenInt { public string s; public int next; }
    public class SwapBytesThenInt { public byte[] b; public int next; }
}

namespace KyvexTests
{
    // Safe-read targets of stored layouts made by the tests.
    public class SafeArrays
    {
        public float[] floats;
        public double[] doubles;
        public string[] strings;
        public int[] ints;
        public int after = 5;
    }

    public class OffsetHolder { public RectOffset offset; }
}
