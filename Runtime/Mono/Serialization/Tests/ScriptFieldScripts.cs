using System;
using System.Collections;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexEngine
{
    // Engine objects of the serialization tests (native twins registered by the test).
    public class FieldProbe : Object {}
    public class OtherProbe : Object {}
}

namespace KyvexTests
{
    public enum ByteEnum : byte { A = 1, B = 7 }
    public enum IntEnum { A = 1, B = 100000 }
    public enum ShortEnum : short { A = 1 }

    [Serializable] public class Nested { public int value; }
    public class NotSerializable { public int value; }
    [Serializable] public abstract class AbstractNested { public int value; }
    [Serializable] public class GenericNested<T> { public T value; }
    [Serializable] public struct NestedStruct { public int x; public InnerStruct inner; }
    [Serializable] public struct InnerStruct { public short a; public string s; }

    public class SelectionBase { public int baseField; }

    // One field of each selection rule; the test lists what gets a command.
    public class Selection : SelectionBase
    {
        public int publicField;
        int privateField;
        [SerializeField] int privateWithAttribute;
        public static int staticField;
        public const int constField = 1;
        public readonly int readonlyField;
        [NonSerialized] public int notSerialized;
        [NonSerialized, SerializeField] int notSerializedWithAttribute;
        public Action delegateField;
        public Selection selfField;
        public DateTime dateTime;
        public AbstractNested abstractField;
        public GenericNested<int> genericField;
        public NotSerializable notSerializableField;
        public object objectField;
        public int[][] arrayOfArrays;
        public List<List<int>> listOfLists;
        public List<int[]> listOfArrays;
        public Nested nested;
        public NestedStruct nestedStruct;
        public ShortEnum shortEnum;
        public ByteEnum byteEnum;
        public IntEnum intEnum;
        public bool flag;
        public char letter;
        public FieldProbe probe;
        public Nested[] nestedArray;
        public List<ByteEnum> byteEnums;

        public int Touch() { return privateField + privateWithAttribute + notSerializedWithAttribute; }
    }

    [SerializePrivateVariables]
    public class PrivateVariables
    {
        int hidden;
        public int Touch() { return hidden; }
    }

    // An engine object may hold a reference to its own class.
    public class SelfReferencingProbe : KyvexEngine.Object { public SelfReferencingProbe other; }

    [Serializable] public class CycleA { public CycleB b; }
    [Serializable] public class CycleB { public CycleA a; }
    public class CycleHolder { public CycleA a; }

    // Golden write fixtures.
    public class BoolThenInt { public bool b = true; public int i = 0x12345678; }
    public class StringField { public string s = "abc"; }
    public class NullStringArrayList { public string s; public int[] a; public List<int> l; }
    public class ByteArray { public byte[] b = { 1, 2, 3, 4, 5 }; }
    public class BoolArrayThenInt { public bool[] flags; public int after; }
    public class ShortArray { public short[] s = { 1, 2, 3 }; }
    public class StringArray { public string[] s = { "a", null }; }
    public class NullReference { public FieldProbe o; }
    public class MatrixField { public Matrix4x4 m = Matrix4x4Fixture.Translation(1, 2, 3); }
    public class LongAfterInt { public int i = 1; public long l = 2; }
    public class EmbeddedZero { public string s = "a\0b"; }
    // Plain values in a row: a base class's, a nested struct's between the
    // class's own, a matrix among them, narrow values padded.
    public class PlainRunBase { public byte b0 = 1; public int i0 = 2; }
    [Serializable] public struct PlainInner { public byte x; public double y; }
    public class PlainRuns : PlainRunBase
    {
        public short s1 = 3; public KyvexEngine.Vector3 v = new KyvexEngine.Vector3(4, 5, 6);
        public PlainInner inner = new PlainInner { x = 7, y = 8 }; public byte b2 = 9;
        public Color32 c = new Color32(10, 11, 12, 13); public long l = 14;
        public Matrix4x4 m = Matrix4x4Fixture.Translation(1, 2, 3); public float f = 15;
    }

    public static class Matrix4x4Fixture
    {
        public static Matrix4x4 Translation(float x, float y, float z)
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = m.m11 = m.m22 = m.m33 = 1;
            m.m03 = x; m.m13 = y; m.m23 = z;
            return m;
        }
    }

    // Every field kind as a field, an array and a list.
    public class AllKinds
    {
        public sbyte i8; public byte u8; public short i16; public ushort u16; public int i32; public uint u32;
        public long i64; public ulong u64; public float f32; public double f64; public string text;
        public KyvexEngine.Vector3 v3; public Vector2 v2; public Vector4 v4; public Rect rect; public Quaternion rotation;
        public Matrix4x4 matrix; public Bounds bounds; public Color color; public Color32 color32; public LayerMask mask;
        public AnimationCurve curve; public Gradient gradient; public RectOffset offset; public GUIStyle style; public FieldProbe probe;
        public bool flag; public char letter; public ByteEnum byteEnum; public IntEnum intEnum;

        public sbyte[] i8s; public byte[] u8s; public short[] i16s; public ushort[] u16s; public int[] i32s; public uint[] u32s;
        public long[] i64s; public ulong[] u64s; public float[] f32s; public double[] f64s; public string[] texts;
        public KyvexEngine.Vector3[] v3s; public Vector2[] v2s; public Vector4[] v4s; public Rect[] rects; public Quaternion[] rotations;
        public Matrix4x4[] matrices; public Bounds[] boundses; public Color[] colors; public Color32[] color32s; public LayerMask[] masks;
        public AnimationCurve[] curves; public Gradient[] gradients; public RectOffset[] offsets; public GUIStyle[] styles; public FieldProbe[] probes;
        public bool[] flags; public char[] letters; public IntEnum[] intEnums;

        public List<sbyte> i8l; public List<byte> u8l; public List<short> i16l; public List<ushort> u16l; public List<int> i32l;
        public List<uint> u32l; public List<long> i64l; public List<ulong> u64l; public List<float> f32l; public List<double> f64l;
        public List<string> textl; public List<KyvexEngine.Vector3> v3l; public List<Vector2> v2l; public List<Vector4> v4l; public List<Rect> rectl;
        public List<Quaternion> rotationl; public List<Matrix4x4> matrixl; public List<Bounds> boundsl; public List<Color> colorl;
        public List<Color32> color32l; public List<LayerMask> maskl; public List<AnimationCurve> curvel; public List<Gradient> gradientl;
        public List<RectOffset> offsetl; public List<GUIStyle> stylel; public List<FieldProbe> probel;

        public Nested nested; public NestedStruct nestedStruct; public Nested[] nestedArray; public List<NestedStruct> structList;

        public static AllKinds Make(FieldProbe probe)
        {
            var k = new AllKinds();
            k.i8 = -5; k.u8 = 200; k.i16 = -300; k.u16 = 60000; k.i32 = -70000; k.u32 = 4000000000; k.i64 = -1L << 40;
            k.u64 = 1UL << 63; k.f32 = 1.5f; k.f64 = -2.25; k.text = "héllo";
            k.v3 = new KyvexEngine.Vector3(1, 2, 3); k.v2 = new Vector2(4, 5); k.v4 = new Vector4(6, 7, 8, 9); k.rect = new Rect(1, 2, 3, 4);
            k.rotation = new Quaternion(0.5f, 0.5f, 0.5f, 0.5f); k.matrix = Matrix4x4Fixture.Translation(7, 8, 9);
            k.bounds = new Bounds(new KyvexEngine.Vector3(1, 1, 1), new KyvexEngine.Vector3(2, 4, 6)); k.color = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            k.color32 = new Color32(1, 2, 3, 4); k.mask = 0x55; k.curve = new AnimationCurve(new Keyframe(1, 2), new Keyframe(0, 5));
            k.gradient = new Gradient(); k.offset = new RectOffset(); k.style = new GUIStyle(); k.probe = probe;
            k.flag = true; k.letter = 'Z'; k.byteEnum = ByteEnum.B; k.intEnum = IntEnum.B;

            k.i8s = new sbyte[] { -1, 2, -3 }; k.u8s = new byte[] { 9, 8 }; k.i16s = new short[] { -1000 }; k.u16s = new ushort[] { 1, 2, 3, 4, 5 };
            k.i32s = new int[] { 1, -2 }; k.u32s = new uint[] { 3 }; k.i64s = new long[] { long.MinValue }; k.u64s = new ulong[] { 5, 6 };
            k.f32s = new float[] { 0.5f }; k.f64s = new double[] { 1e100 }; k.texts = new string[] { "", "x", "yz" };
            k.v3s = new[] { k.v3, -k.v3 }; k.v2s = new[] { k.v2 }; k.v4s = new[] { k.v4 }; k.rects = new[] { k.rect }; k.rotations = new[] { k.rotation };
            k.matrices = new[] { k.matrix, Matrix4x4Fixture.Translation(-1, -2, -3) }; k.boundses = new[] { k.bounds }; k.colors = new[] { k.color };
            k.color32s = new[] { k.color32 }; k.masks = new LayerMask[] { 3, 4 }; k.curves = new[] { new AnimationCurve(new Keyframe(3, 4)), null };
            k.gradients = new[] { new Gradient() }; k.offsets = new[] { new RectOffset(), new RectOffset() }; k.styles = new[] { new GUIStyle() };
            k.probes = new[] { probe, null, probe }; k.flags = new[] { true, false, true }; k.letters = "abc".ToCharArray();
            k.intEnums = new[] { IntEnum.A, IntEnum.B };

            k.i8l = new List<sbyte>(k.i8s); k.u8l = new List<byte>(k.u8s); k.i16l = new List<short>(k.i16s); k.u16l = new List<ushort>(k.u16s);
            k.i32l = new List<int>(k.i32s); k.u32l = new List<uint>(k.u32s); k.i64l = new List<long>(k.i64s); k.u64l = new List<ulong>(k.u64s);
            k.f32l = new List<float>(k.f32s); k.f64l = new List<double>(k.f64s); k.textl = new List<string>(k.texts); k.v3l = new List<KyvexEngine.Vector3>(k.v3s);
            k.v2l = new List<Vector2>(k.v2s); k.v4l = new List<Vector4>(k.v4s); k.rectl = new List<Rect>(k.rects);
            k.rotationl = new List<Quaternion>(k.rotations); k.matrixl = new List<Matrix4x4>(k.matrices); k.boundsl = new List<Bounds>(k.boundses);
            k.colorl = new List<Color>(k.colors); k.color32l = new List<Color32>(k.color32s); k.maskl = new List<LayerMask>(k.masks);
            k.curvel = new List<AnimationCurve> { new AnimationCurve(new Keyframe(9, 9)) }; k.gradientl = new List<Gradient> { new Gradient() };
            k.offsetl = new List<RectOffset> { new RectOffset() }; k.stylel = new List<GUIStyle> { new GUIStyle(), new GUIStyle() };
            k.probel = new List<FieldProbe> { null, probe };

            k.nested = new Nested { value = 11 }; k.nestedStruct.x = 12; k.nestedStruct.inner.a = 13; k.nestedStruct.inner.s = "in";
            k.nestedArray = new[] { new Nested { value = 14 }, null }; k.structList = new List<NestedStruct> { k.nestedStruct };
            return k;
        }

        // The name of the first managed-visible value that differs, or "".
        public static string Difference(AllKinds a, AllKinds b)
        {
            foreach (var field in typeof(AllKinds).GetFields())
            {
                object x = field.GetValue(a), y = field.GetValue(b);
                if (IsWrapper(x))
                    continue;  // native values (a null one reads back as a new object): compared through their bytes
                if (!Same(x, y))
                    return field.Name;
            }
            return "";
        }

        static bool IsWrapper(object x) { return x is AnimationCurve || x is Gradient || x is RectOffset || x is GUIStyle; }

        static bool Same(object x, object y)
        {
            if (x is Nested) return y is Nested && ((Nested)x).value == ((Nested)y).value;
            if (x is IList && !(x is string))
            {
                var xs = (IList)x; var ys = y as IList;
                if (ys == null || xs.Count != ys.Count) return false;
                for (int i = 0; i < xs.Count; ++i)
                    if (!IsWrapper(xs[i]) && !IsWrapper(ys[i]) && !Same(xs[i], ys[i]))
                        return false;
                return true;
            }
            if (x is KyvexEngine.Object || y is KyvexEngine.Object) return ReferenceEquals(x, y);
            return Equals(x, y);
        }
    }

    // Reading into existing arrays and lists.
    public class Containers
    {
        public int[] array;
        public List<int> list;

        public static Containers WithArray(int length) { return new Containers { array = new int[length] }; }
        public static Containers WithList(int count, int capacity)
        {
            var c = new Containers { list = new List<int>(capacity) };
            for (int i = 0; i < count; ++i) c.list.Add(100 + i);
            return c;
        }
        public static int Capacity(Containers c) { return c.list.Capacity; }
        public static int Count(Containers c) { return c.list.Count; }
        public static int Element(Containers c, int i) { return c.list[i]; }
        public static object SyncRoot(Containers c) { return ((ICollection)c.list).SyncRoot; }
        public static Containers Three() { return new Containers { array = new[] { 7, 8, 9 }, list = new List<int> { 7, 8, 9 } }; }
    }

    public class StyleHolder
    {
        public GUIStyle style;
        public GUIStyle[] styles;
    }

    public class NullOffsets
    {
        public RectOffset[] offsets;
        public static NullOffsets WithNulls(int length) { return new NullOffsets { offsets = new RectOffset[length] }; }
    }

    public class ReferenceHolder
    {
        public FieldProbe probe;
        public FieldProbe[] probes;
    }

    public class DamagedText { public string s; public int after; }
    public class DamagedArray { public int[] a; public int after; }

    // Callback order: the log tells which method ran and what the fields held.
    public class CallbackOuter : ISerializationCallbackReceiver
    {
        public static string log = "";
        public int value;
        public CallbackInner inner;
        public void OnBeforeSerialize() { log += "outer.before(" + value + ") "; value = 42; }
        public void OnAfterDeserialize() { log += "outer.after(" + value + "," + (inner != null ? inner.value : -1) + ") "; }
        public static string TakeLog() { string l = log; log = ""; return l; }
    }

    [Serializable]
    public class CallbackInner : ISerializationCallbackReceiver
    {
        public int value;
        public void OnBeforeSerialize() { CallbackOuter.log += "inner.before "; }
        public void OnAfterDeserialize() { CallbackOuter.log += "inner.after(" + value + ") "; }
    }

    public class CallbackChild : CallbackOuter { public int childValue; }
}

namespace KyvexTests
{
    // A struct's callback runs on the struct's data in place.
    [Serializable]
    public struct CallbackStruct : ISerializationCallbackReceiver
    {
        public int v;
        public void OnBeforeSerialize() { CallbackOuter.log += "struct.before(" + v + ") "; }
        public void OnAfterDeserialize() { CallbackOuter.log += "struct.after(" + v + ") "; v += 1; }
    }

    public class StructCallbackHolder { public CallbackStruct s; }
}

namespace KyvexTests
{
    // C# cannot name a field with a dot; other compilers can. A class made at
    // run time holds "a.b" and "c", both public ints.
    public static class DottedFieldClass
    {
        public static Type Make()
        {
            var name = new System.Reflection.AssemblyName("DottedFields");
            var assembly = System.Reflection.Emit.AssemblyBuilder.DefineDynamicAssembly(name, System.Reflection.Emit.AssemblyBuilderAccess.Run);
            var module = assembly.DefineDynamicModule("DottedFields");
            var type = module.DefineType("Dotted", System.Reflection.TypeAttributes.Public | System.Reflection.TypeAttributes.Class);
            type.DefineField("a.b", typeof(int), System.Reflection.FieldAttributes.Public);
            type.DefineField("c", typeof(int), System.Reflection.FieldAttributes.Public);
            return type.CreateType();
        }
    }
}

namespace KyvexTests
{
    public class NestedArrayHolder
    {
        public Nested[] items;
        public static NestedArrayHolder WithFirstElementOnly() { return new NestedArrayHolder { items = new Nested[] { new Nested(), null } }; }
    }
}

namespace KyvexTests
{
    // Elements that store no bytes of their own: only their callbacks run.
    [Serializable]
    public class CallbackOnly : ISerializationCallbackReceiver
    {
        public void OnBeforeSerialize() {}
        public void OnAfterDeserialize() {}
    }

    public class CallbackOnlyArray
    {
        public CallbackOnly[] items = { new CallbackOnly(), new CallbackOnly(), new CallbackOnly() };
    }
}
