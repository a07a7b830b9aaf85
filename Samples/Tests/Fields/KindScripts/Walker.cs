using System;
using System.Collections.Generic;
using System.Linq;
using KyvexEngine;

namespace Game.Data
{
    public enum Size : byte { None = 0, Some = 7, Max = 255 }

    [Serializable]
    public struct Point
    {
        public int x;
        public int y;
        public override string ToString() { return "(" + x + "," + y + ")"; }
    }

    // A record holding records, a list of them and an array of values.
    [Serializable]
    public class Branch
    {
        public string name = "branch";
        public Leaf leaf = new Leaf();
        public List<Leaf> leaves = new List<Leaf>();
        public Point[] points;
    }

    [Serializable]
    public class Leaf
    {
        public string tag = "leaf";
        public Point at;
        public Size size;
    }
}

namespace Game
{
    using Game.Data;

    public interface IDamageable { int Health { get; } }

    // Stored fields declared by an abstract base behaviour, one private.
    public abstract class EnemyBase : MonoBehaviour, IDamageable
    {
        public int baseHealth = 1;
        [SerializeField] float privateBase = -1;
        public int Health { get { return baseHealth; } }
        protected float PrivateBase { get { return privateBase; } }
    }

    // Stored fields whose type is the generic base's parameter.
    public class Holder<T> : EnemyBase
    {
        public T value;
        public List<T> items;
    }

    // Logs its stored fields of every width, its records and its
    // references in one line per instance, then copies its game object
    // once (the copy logs the same, its references into the original
    // pointing into the copy), and finds itself by its interface, its
    // abstract base and its generic base.
    public class Walker : Holder<int>
    {
        public Size size;
        public byte b;
        public sbyte sb;
        public short s;
        public ushort us;
        public uint ui;
        public long l;
        public ulong ul;
        public double d;
        public char ch;
        public Branch branch;
        public List<Branch> branches;
        public List<GameObject> objects;
        public Walker[] walkers;
        public static int shared = 3;
        public int Property { get; set; }
        public bool copies;

        void Start()
        {
            if (copies)
            {
                copies = false;
                ((GameObject)Instantiate(gameObject)).name = "Copy";
            }
            Debug.Log("kinds " + name + ": base " + baseHealth + " " + PrivateBase + " value " + value +
                      " items " + string.Join(",", items.Select(i => i.ToString()).ToArray()) + " size " + size +
                      " numbers " + b + " " + sb + " " + s + " " + us + " " + ui + " " + l + " " + ul + " " +
                      d.ToString("R") + " " + (int)ch + " branch " + Describe(branch) + " branches " +
                      string.Join(" | ", branches.Select(Describe).ToArray()) + " objects " +
                      string.Join(",", objects.Select(o => o == null ? "none" : o.name).ToArray()) + " walkers " +
                      string.Join(",", walkers.Select(w => w == null ? "none" : w.name).ToArray()) +
                      " static " + shared + " property " + Property);
            Debug.Log("lookup " + name + ": interface " + NameOf(GetComponent<IDamageable>() as Component) +
                      " base " + NameOf(GetComponent<EnemyBase>()) + " generic " + NameOf(GetComponent<Holder<int>>()));
        }

        static string NameOf(Component c) { return c == null ? "null" : c.name; }

        static string Describe(Branch br)
        {
            return br.name + " " + br.leaf.tag + br.leaf.at + br.leaf.size + " [" +
                   string.Join(",", br.leaves.Select(x => x.tag + x.at + x.size).ToArray()) + "] " +
                   (br.points == null ? "null" : string.Join(",", br.points.Select(p => p.ToString()).ToArray()));
        }
    }
}
