using System;
using System.Reflection;
using KyvexEngine;

namespace KyvexEngineTests
{
    public class NeedsOne : MonoBehaviour {}
    public class NeedsTwo : MonoBehaviour {}
    public class NeedsThree : MonoBehaviour {}

    [RequiredComponent(typeof(NeedsOne))]
    public class ShortForm : MonoBehaviour {}

    [RequiredComponent(typeof(NeedsOne))]
    [RequiredComponent(typeof(NeedsTwo), typeof(NeedsThree))]
    public class TwoRequirements : MonoBehaviour {}

    [RequiredComponent(typeof(NeedsOne), null, typeof(NeedsTwo))]
    [SingleInstance]
    [EditModeScript]
    public class BaseB : MonoBehaviour {}

    [SingleInstance]
    public class DerivedC : BaseB {}

    [RequiredComponent(typeof(NeedsThree))]
    public class DerivedD : BaseB {}

    public static class AttributeCases
    {
        static Type[] Required(Type klass) { return (Type[])EngineSide.Call("AttributeHelperEngine", "GetRequiredComponents", klass); }
        static Type SingleInstanceOf(Type klass) { return (Type)EngineSide.Call("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", klass); }
        static bool IsEditorScript(Type klass) { return (bool)EngineSide.Call("AttributeHelperEngine", "CheckIsEditorScript", klass); }

        static string Names(Type[] types)
        {
            if (types == null)
                return "none";
            return string.Join(",", Array.ConvertAll(types, t => t == null ? "null" : t.Name));
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                var required = new[]
                {
                    new { klass = typeof(ShortForm), expected = "NeedsOne,null,null" },
                    new { klass = typeof(TwoRequirements), expected = "NeedsOne,NeedsTwo,NeedsThree" },
                    // Only B requires: the short form is for the first class examined only.
                    new { klass = typeof(DerivedC), expected = "NeedsOne,NeedsTwo" },
                    new { klass = typeof(DerivedD), expected = "NeedsThree,NeedsOne,NeedsTwo" },
                    new { klass = typeof(NeedsOne), expected = "none" },
                    new { klass = typeof(MonoBehaviour), expected = "none" },
                    new { klass = (Type)null, expected = "none" },
                };
                foreach (var row in required)
                    t.Same(Names(Required(row.klass)), row.expected, "required of " + row.klass);

                t.Same(SingleInstanceOf(typeof(DerivedC)), typeof(BaseB), "single instance of C");
                t.Same(SingleInstanceOf(typeof(BaseB)), typeof(BaseB), "single instance of B");
                t.Same(SingleInstanceOf(typeof(ShortForm)), null, "single instance of an unmarked class");
                t.Same(SingleInstanceOf(null), null, "single instance of null");

                t.That(IsEditorScript(typeof(DerivedC)), "edit mode through the base");
                t.That(!IsEditorScript(typeof(ShortForm)), "edit mode of an unmarked class");
                t.That(!IsEditorScript(typeof(MonoBehaviour)), "edit mode of MonoBehaviour");
                t.That(!IsEditorScript(null), "edit mode of null");

                // What each attribute holds, by field name in declaration order.
                var layouts = new[]
                {
                    new { klass = typeof(RequiredComponentAttribute), fields = "requiredType0,requiredType1,requiredType2" },
                    new { klass = typeof(ComponentMenuAttribute), fields = "menuPath,menuOrder" },
                    new { klass = typeof(NumericTagAttribute), fields = "tagValue" },
                    new { klass = typeof(SingleInstanceAttribute), fields = "" },
                    new { klass = typeof(EditModeScriptAttribute), fields = "" },
                };
                foreach (var row in layouts)
                {
                    FieldInfo[] fields = row.klass.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly);
                    Array.Sort(fields, (a, b) => a.MetadataToken.CompareTo(b.MetadataToken));
                    t.Same(string.Join(",", Array.ConvertAll(fields, f => f.Name)), row.fields, row.klass.Name + " fields");
                }

                var menu = new ComponentMenuAttribute("UI/Button", 30);
                t.Same(menu.menuPath + "/" + menu.menuOrder, "UI/Button/30", "menu entry");
                t.Same(new ComponentMenuAttribute("Image Effects/Other/Antialiasing").menuOrder, 0, "menu order default");
                var entries = new[] {
                    Tuple.Create(typeof(KyvexEngine.UI.Button), "UI/Button/30"),
                    Tuple.Create(typeof(KyvexEngine.UI.Selectable), "UI/Selectable/70"),
                };
                foreach (var row in entries)
                {
                    var entry = (ComponentMenuAttribute)Attribute.GetCustomAttribute(row.Item1, typeof(ComponentMenuAttribute), false);
                    t.Same(entry.menuPath + "/" + entry.menuOrder, row.Item2, row.Item1.Name + "'s menu entry");
                }
                // The selectable and scroll-view components: marked, one per game object, also in edit mode.
                foreach (Type component in new[] { typeof(KyvexEngine.UI.Selectable), typeof(KyvexEngine.UI.ScrollRect) })
                    t.That(Attribute.IsDefined(component, typeof(ComponentMarkerAttribute), false), component.Name + " is marked");
                t.Same(SingleInstanceOf(typeof(KyvexEngine.UI.Button)), typeof(KyvexEngine.UI.Selectable), "one selectable per game object");
                t.Same(SingleInstanceOf(typeof(KyvexEngine.UI.ScrollRect)), typeof(KyvexEngine.UI.ScrollRect), "one scroll view per game object");
                t.That(IsEditorScript(typeof(KyvexEngine.UI.Button)), "a button runs in edit mode");
                var textArea = (MultiLineTextAttribute)Attribute.GetCustomAttribute(
                    typeof(KyvexEngine.UI.Text).GetField("m_Text", BindingFlags.Instance | BindingFlags.NonPublic), typeof(MultiLineTextAttribute));
                t.That(textArea != null && textArea.minLines == 3 && textArea.maxLines == 10, "a UI text is edited in 3 to 10 lines");
                t.Same(new NumericTagAttribute().tagValue, 1, "numeric tag default");
            });
        }
    }
}
