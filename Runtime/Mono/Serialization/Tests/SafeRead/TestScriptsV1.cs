using System;
using System.Collections.Generic;
using KyvexEngine;

// The first layout of the safe-read fixture scripts. Their data and type
// trees are written at build time; the tests read them into the second
// layout (TestScriptsV2.cs), whose classes have the same names.
namespace KyvexSafeRead
{
    public static class Fixtures
    {
        public static string Names() { return "Numbers,Shapes,Items,Mover"; }
    }

    public class Numbers
    {
        public int toFloat = 3;
        public int toLong = 3;
        public long longToInt = 5;
        public float floatToInt = 2.5f;
        public int toByte = 300;
        public int toUInt = -1;
        public int toBool = 256;
        public double toFloatFromDouble = 0.1;
        public int toString = 7;
        public string stringToInt = "12";
        public int oldName = 5;
        public int removed = 9;
        public int formerly = 42;
        public int secondFormer = 43;
        public int one = 1;
    }

    public class Shapes
    {
        public Vector2 partial = new Vector2(1, 2);
        public Color32 packed = new Color32(1, 2, 3, 4);
        public int[] toFloats = { 1, 2, 3 };
        public int[] sameLength = { 1, 2, 3 };
        public int[] longer = { 1, 2, 3 };
        public int scalarToArray = 4;
    }

    [Serializable] public class Item { public int id; public string label; }

    public class Items
    {
        public Item[] reused = { new Item { id = 1, label = "a" }, new Item { id = 2, label = "b" } };
        public Item[] replaced = { new Item { id = 3 }, new Item { id = 4 } };
        public List<int> list = new List<int> { 5, 6 };
    }

    // A script component's fields in their first layout.
    public class Mover : MonoBehaviour
    {
        public int speed = 3;
        public int oldName = 5;
    }
}
