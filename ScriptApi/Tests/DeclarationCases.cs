using System;
using System.Reflection;
using KyvexEngine;

namespace KyvexEngineTests
{
    // A script class carrying the presentation attributes as content would.
    public class Presented
    {
        [FieldTooltipAttribute("Apply distance-based fog?"), FieldSpacingAttribute] public bool fog;
        [FieldRangeAttribute(0.25f, 5.5f), FieldSpacingAttribute(6)] public float scale;
        [MultiLineTextAttribute(3, 10)] public string text;
        [IntegerOptionAttribute(value = 4)] public int option;
        [FormerlySerializedAs("m_Selected")] public bool selected;
    }

    public class NativeHandle : TrackedNativeReference
    {
        public NativeHandle(long pointer) { typeof(TrackedNativeReference).GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(this, new IntPtr(pointer)); }
    }

    public static class DeclarationCases
    {
        static T On<T>(string field) where T : Attribute
        {
            return (T)Attribute.GetCustomAttribute(typeof(Presented).GetField(field), typeof(T));
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                t.Bits(new FieldSpacingAttribute().height, 8.0f, "FieldSpacing() height");
                t.Same(On<FieldTooltipAttribute>("fog").tooltip, "Apply distance-based fog?", "tooltip");
                t.Bits(On<FieldSpacingAttribute>("fog").height, 8.0f, "default spacing by reflection");
                t.Bits(On<FieldSpacingAttribute>("scale").height, 6.0f, "spacing 6 by reflection");
                t.Bits(On<FieldRangeAttribute>("scale").min, 0.25f, "range min");
                t.Bits(On<FieldRangeAttribute>("scale").max, 5.5f, "range max");
                t.Same(On<MultiLineTextAttribute>("text").minLines, 3, "minLines");
                t.Same(On<MultiLineTextAttribute>("text").maxLines, 10, "maxLines");
                t.Same(On<IntegerOptionAttribute>("option").value, 4, "integer option");
                t.Same(new IntegerOptionAttribute().value, 0, "integer option default");
                t.Same(On<FormerlySerializedAsAttribute>("selected").oldName, "m_Selected", "former name");

                var defaults = new[] {
                    // a, b, Equals
                    Tuple.Create(new ParameterDefaultAttribute("Mathf.Infinity"), (object)new ParameterDefaultAttribute("Mathf.Infinity"), true),
                    Tuple.Create(new ParameterDefaultAttribute(null), (object)new ParameterDefaultAttribute(null), true),
                    Tuple.Create(new ParameterDefaultAttribute(null), (object)new ParameterDefaultAttribute("0"), false),
                    Tuple.Create(new ParameterDefaultAttribute("0"), (object)new ParameterDefaultAttribute(null), false),
                    Tuple.Create(new ParameterDefaultAttribute("0"), (object)"0", false),
                    Tuple.Create(new ParameterDefaultAttribute("0"), (object)null, false),
                };
                for (int i = 0; i < defaults.Length; i++)
                    t.Same(defaults[i].Item1.Equals(defaults[i].Item2), defaults[i].Item3, "ParameterDefault Equals row " + i);
                t.Same(new ParameterDefaultAttribute("true").GetHashCode(), new ParameterDefaultAttribute("true").GetHashCode(), "equal texts hash alike");
                t.Same(new ParameterDefaultAttribute("true").GetHashCode(), "true".GetHashCode(), "hash is the text's");

                var documented = new[] {
                    // the long form, the default texts of its parameters
                    Tuple.Create(PhysicsCases.Defaults(typeof(AudioSource), "Play", typeof(ulong)), "0"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(AudioSource), "PlayOneShot", typeof(AudioClip), typeof(float)), ",1.0F"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(WebCamTexture), "GetPixels32", typeof(Color32[])), "null"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Animator), "Play", typeof(string), typeof(int), typeof(float)), ",-1,float.NegativeInfinity"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(KyvexEngine.Object), "Destroy", typeof(KyvexEngine.Object), typeof(float)), ",0.0F"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(KyvexEngine.Object), "DestroyImmediate", typeof(KyvexEngine.Object), typeof(bool)), ",false"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(MonoBehaviour), "StartCoroutine", typeof(string), typeof(object)), ",null"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Transform), "Translate", typeof(Vector3), typeof(Space)), ",Space.Self"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Transform), "SetParent", typeof(Transform), typeof(bool)), ",true"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(PlayerPrefs), "GetString", typeof(string), typeof(string)), ",\"\""),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Texture2D), "Apply", typeof(bool), typeof(bool)), "true,false"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Texture2D), "GetPixels", typeof(int)), "0"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Texture3D), "Apply", typeof(bool)), "true"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(RenderTexture), "GetTemporary", typeof(int), typeof(int), typeof(int),
                                                       typeof(RenderTextureFormat), typeof(RenderTextureReadWrite), typeof(int)),
                                 ",,0,RenderTextureFormat.Default,RenderTextureReadWrite.Default,1"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Mesh), "Clear", typeof(bool)), "true"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(GL), "Clear", typeof(bool), typeof(bool), typeof(Color), typeof(float)), ",,,1.0f"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Graphics), "Blit", typeof(Texture), typeof(RenderTexture), typeof(Material), typeof(int)), ",,,-1"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Material), "GetTag", typeof(string), typeof(bool), typeof(string)), ",,\"\""),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Font), "RequestCharactersInTexture", typeof(string), typeof(int), typeof(FontStyle)), ",0,FontStyle.Normal"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(WWW), "UnEscapeURL", typeof(string), typeof(System.Text.Encoding)), ",System.Text.Encoding.UTF8"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Quaternion), "LookRotation", typeof(Vector3), typeof(Vector3)), ",Vector3.up"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(TouchScreenKeyboard), "Open", typeof(string), typeof(TouchScreenKeyboardType), typeof(bool),
                                                       typeof(bool), typeof(bool), typeof(bool), typeof(string)),
                                 ",TouchScreenKeyboardType.Default,,,false,false,\"\""),
                    Tuple.Create(PhysicsCases.Defaults(typeof(Mathf), "CriticallyDampedStep", typeof(float), typeof(float), typeof(float).MakeByRefType(),
                                                       typeof(float), typeof(float), typeof(float)), ",,,,Mathf.Infinity,Time.deltaTime"),
                    Tuple.Create(PhysicsCases.Defaults(typeof(GameObject), "SendMessage", typeof(string), typeof(object), typeof(SendMessageOptions)),
                                 ",null,SendMessageOptions.RequireReceiver"),
                };
                foreach (var row in documented)
                    t.Same(string.Join(",", row.Item1), row.Item2, "documented defaults " + row.Item2);

                t.Same(new ResultTypeRuleAttribute(ResultTypeRule.FromTypeParameter).ToString(), "FromTypeParameter", "rule from its number");
                t.Same(new ResultTypeRuleAttribute("custom").ToString(), "custom", "rule text");

                NativeHandle zero = new NativeHandle(0), seven = new NativeHandle(7), otherSeven = new NativeHandle(7);
                TrackedNativeReference none = null;
                t.That(zero == none && none == zero, "pointer 0 == null");
                t.That(seven != none, "pointer 7 != null");
                t.That(seven == otherSeven && seven.Equals(otherSeven), "same pointer");
                t.That(zero.Equals("text") && !seven.Equals("text"), "another class compares as null");
                t.Same(seven.GetHashCode(), 7, "hash is the pointer");

                Resolution resolution = new Resolution();
                t.Same(resolution.ToString(), "0 x 0 @ 0Hz", "Resolution 0x0@0");
                resolution.width = 1920;
                resolution.height = 1080;
                resolution.refreshRate = 60;
                t.Same(resolution.ToString(), "1920 x 1080 @ 60Hz", "Resolution text");

                GuiStack stack = new GuiStack();
                stack.Push(1);
                t.Same(stack.Pop(), (object)1, "GuiStack");

                string told = "";
                ApplicationNotification notify = (m, f) => told += m + f;
                notify += (m, f) => told += "/second";
                notify("low memory", true);
                t.Same(told, "low memoryTrue/second", "notification members run in order");
            });
        }
    }
}
