using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using System.Threading;
using KyvexApp;
using KyvexApp.Json;

namespace KyvexAppTests
{
    // The lenient JSON tree: what the parser builds (kinds, white space,
    // escapes, repeated keys, the quirks callers see), its errors,
    // placeholders for missing members, typed reads in the invariant culture,
    // and the containers' operations.
    public static class JsonTreeCases
    {
        public static string Run()
        {
            return Report.Of(report =>
            {
                Kinds(report);
                WhiteSpace(report);
                Escapes(report);
                Errors(report);
                KeptQuirks(report);
                Placeholders(report);
                foreach (string culture in new[] { "", "de-DE" })
                {
                    Thread.CurrentThread.CurrentCulture = new CultureInfo(culture);
                    TypedReads(report, culture);
                }
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
                Arrays(report);
                Objects(report);
                Identity(report);
            });
        }

        static void Kinds(Report report)
        {
            JsonNode root = JsonNode.Parse("{\"a\":1,\"b\":\"x\",\"c\":true}");
            report.That(root is JsonObjectNode, "the root is an object");
            report.Same(root.Count, 3, "three members");
            report.Same(root["a"].Kind, JsonValueKind.Int, "a bare integer");
            report.Same(root["a"].Value, "1", "the integer's text");
            report.Same(root["b"].Kind, JsonValueKind.Text, "a quoted token");
            report.Same(root["b"].Value, "x", "the quoted token's text");
            report.Same(root["c"].Kind, JsonValueKind.Bool, "a boolean word");
            report.Same(root["c"].BoolValue, true, "the boolean's value");
            report.Same(JsonNode.Parse("[2.5]")[0].Kind, JsonValueKind.Double, "a bare decimal number");
            report.Same(JsonNode.Parse("[+7]")[0].Value, "7", "a bare integer goes through the integer setter");
        }

        static void WhiteSpace(Report report)
        {
            var rows = new[]
            {
                new { Text = "{\"a\" : [ 1 , 2 ]}", Read = (Func<JsonNode, string>)(root => root["a"][1].Value), Expected = "2" },
                new { Text = "{\"a\" : [ 1 , 2 ]}", Read = (Func<JsonNode, string>)(root => root["a"].Count.ToString()), Expected = "2" },
                new { Text = "{\"a\":\"x y\"}", Read = (Func<JsonNode, string>)(root => root["a"].Value), Expected = "x y" },
                new { Text = "{\"a\":\"x\r\ny\"}", Read = (Func<JsonNode, string>)(root => root["a"].Value), Expected = "xy" },
                new { Text = "{\"a\":\"x\\ny\"}", Read = (Func<JsonNode, string>)(root => root["a"].Value), Expected = "x\ny" },
                new { Text = "{\n\t\"a\":\t1 2\n}", Read = (Func<JsonNode, string>)(root => root["a"].Value), Expected = "12" },
                new { Text = "{\"k\":1,\"k\":2}", Read = (Func<JsonNode, string>)(root => root.Count + " " + root["k"].Value), Expected = "1 2" },
            };
            foreach (var row in rows)
                report.Same(row.Read(JsonNode.Parse(row.Text)), row.Expected, "white space and keys in " + row.Text);
        }

        static void Escapes(Report report)
        {
            var rows = new[]
            {
                new { Text = "{\"u\":\"\\u0041\\u00e9\"}", Expected = "A\u00e9" },
                new { Text = "{\"u\":\"\\u00E9\"}", Expected = "\u00e9" },
                new { Text = "{\"u\":\"a\\\"b\"}", Expected = "a\"b" },
                new { Text = "{\"u\":\"\\\\ \\/ \\b\\f\\n\\r\\t\"}", Expected = "\\ / \b\f\n\r\t" },
                new { Text = "{\"u\":\"{[:,]}\"}", Expected = "{[:,]}" },
                new { Text = "{\"u\":\\x\"v\"}", Expected = "v" },
            };
            foreach (var row in rows)
                report.Same(JsonNode.Parse(row.Text)["u"].Value, row.Expected, "escapes in " + row.Text);
            report.Same(JsonNode.Parse("{\"q\":\"a\\\"b\"}").ToCompactText(), "{\"q\":\"a\\\"b\"}",
                        "the compact text escapes the quote again");
        }

        static void Errors(Report report)
        {
            var rows = new[]
            {
                new { Text = "[1,2]]", Message = AppTexts.JsonTooManyClosing },
                new { Text = "{\"a:1}", Message = AppTexts.JsonUnbalancedQuotes },
                new { Text = "[abc]", Message = "abc" },
                new { Text = "abc,", Message = AppTexts.JsonValueOutsideContainer },
                new { Text = "[\"a\\", Message = AppTexts.JsonEscapeAtEnd },
                new { Text = "[\"\\u12\"]", Message = AppTexts.JsonBadUnicodeEscape },
                new { Text = "[\"\\u-123\"]", Message = AppTexts.JsonBadUnicodeEscape },
                new { Text = "[\"\\u12", Message = AppTexts.JsonBadUnicodeEscape },
            };
            foreach (var row in rows)
            {
                string message = null;
                try
                {
                    JsonNode.Parse(row.Text);
                }
                catch (JsonParseException e)
                {
                    message = e.Message;
                }
                report.Same(message, row.Message, "the error of " + row.Text);
            }
        }

        // Kept as the app's feeds expect them.
        static void KeptQuirks(Report report)
        {
            JsonNode root = JsonNode.Parse("{\"a\":\"\"}");
            report.Same(root.Count, 0, "an empty string value drops its member");
            report.Same(JsonNode.ToText(root["a"]), null, "the dropped member reads as no text");
            report.Same(root["a"].IntValue, 0, "and as the number 0");
            report.Same(root.Count, 1, "reading a number from a missing key adds it");
            report.Same(root["a"].Kind, JsonValueKind.Int, "the added member is an integer");
            report.Same(root["a"].Value, "0", "holding 0");

            JsonNode keyless = JsonNode.Parse("{\"\":1}");
            Guid key;
            report.That(keyless.Count == 1 && keyless.AsObjectNode.First().Key.Length == 36 &&
                        Guid.TryParse(keyless.AsObjectNode.First().Key, out key), "an empty key gets a generated GUID");
            report.Same(keyless[0].Value, "1", "under which the value is kept");
            report.Same(JsonNode.Parse("{\"\":{\"b\":1}}").Count, 0, "a keyless container is not attached");

            report.That((object)JsonNode.Parse("abc") == null, "a text without brackets gives no node");
            report.Same(JsonNode.Parse("[1,[2").Count, 0, "open containers give the innermost, its last token dropped");
            report.Same(JsonNode.Parse("[1][2]")[0].Value, "2", "of several top-level containers the last");
        }

        static void Placeholders(Report report)
        {
            JsonNode pair = JsonNode.Parse("[1,2]");
            JsonNode missing = pair[7];
            report.That(missing is JsonPendingNode, "an index out of range reads as a placeholder");
            report.Same(missing.Value, "", "whose text is empty");
            report.Same(JsonNode.ToText(missing), null, "and converts to no text");
            report.That(missing == null, "a placeholder equals no node");
            report.Same(pair.Count, 2, "reading it adds nothing");
            pair[5] = new JsonValueNode("five");
            report.Same(pair.Count, 3, "writing index 5 of two elements appends");
            report.Same(pair[2].Value, "five", "at index 2");

            var root = new JsonObjectNode();
            root["a"]["b"].IntValue = 3;
            report.Same(root["a"]["b"].Value, "3", "a chain of missing keys materialises when written");
            root["list"][0] = "x";
            report.That(root["list"] is JsonArrayNode && root["list"][0].Value == "x", "a missing member written by index is an array");
            JsonArrayNode made = root["made"].AsArrayNode;
            report.That(ReferenceEquals(root["made"], made), "AsArrayNode adds the array it returns");
            JsonNode once = root["once"];
            once.BoolValue = true;
            report.Same(root["once"].Kind, JsonValueKind.Bool, "a typed setter materialises its value");
            report.Raises<InvalidOperationException>(() => once.IntValue = 2, "a placeholder materialises once");
            report.Same((string)root["once"], "true", "the first value stays");
            report.Same(root["none"].ToCompactText() + root["none"].ToJsonText(0), "", "a placeholder writes no text");
            report.Same(root.Count, 4, "only the written members were added");
        }

        static void TypedReads(Report report, string culture)
        {
            var rows = new[]
            {
                new { Text = "12", Int = 12, Float = 12f, Double = 12.0, Bool = true },
                new { Text = " -7 ", Int = -7, Float = -7f, Double = -7.0, Bool = true },
                new { Text = "21.7", Int = 0, Float = 21.7f, Double = 21.7, Bool = true },
                new { Text = "(5)", Int = 0, Float = -5f, Double = -5.0, Bool = true },
                new { Text = "1e3", Int = 0, Float = 1000f, Double = 1000.0, Bool = true },
                new { Text = "2147483648", Int = 0, Float = 2147483648f, Double = 2147483648.0, Bool = true },
                new { Text = "abc", Int = 0, Float = 0f, Double = 0.0, Bool = true },
                new { Text = "", Int = 0, Float = 0f, Double = 0.0, Bool = false },
                new { Text = " FALSE ", Int = 0, Float = 0f, Double = 0.0, Bool = false },
                new { Text = "True", Int = 0, Float = 0f, Double = 0.0, Bool = true },
            };
            foreach (var row in rows)
            {
                var node = new JsonValueNode(row.Text);
                string what = " of \"" + row.Text + "\" in culture \"" + culture + "\"";
                report.Same(node.IntValue, row.Int, "IntValue" + what);
                report.Same(node.FloatValue, row.Float, "FloatValue" + what);
                report.Same(node.DoubleValue, row.Double, "DoubleValue" + what);
                report.Same(node.BoolValue, row.Bool, "BoolValue" + what);
            }
            report.Same(JsonNode.Parse("{\"t\":21.7}")["t"].DoubleValue, 21.7, "a parsed decimal in culture \"" + culture + "\"");
            var setters = new[]
            {
                new { Node = new JsonValueNode(21.7), Text = "21.7", Kind = JsonValueKind.Double },
                new { Node = new JsonValueNode(1.5f), Text = "1.5", Kind = JsonValueKind.Float },
                new { Node = new JsonValueNode(-40), Text = "-40", Kind = JsonValueKind.Int },
                new { Node = new JsonValueNode(false), Text = "false", Kind = JsonValueKind.Bool },
                new { Node = new JsonValueNode("t"), Text = "t", Kind = JsonValueKind.Text },
            };
            foreach (var row in setters)
            {
                report.Same(row.Node.Value, row.Text, "the text set for " + row.Text + " in culture \"" + culture + "\"");
                report.Same(row.Node.Kind, row.Kind, "the kind set for " + row.Text);
            }
        }

        static void Arrays(Report report)
        {
            var array = (JsonArrayNode)JsonNode.Parse("[1,2,3]");
            JsonNode second = array[1];
            report.Same(array.RemoveAt(5), null, "removing out of range gives no node");
            JsonNode first = array[0];
            report.That(ReferenceEquals(array.RemoveAt(0), first), "RemoveAt gives the element it takes out");
            JsonNode other = new JsonValueNode("3");
            report.That(ReferenceEquals(array.Remove(other), other), "Remove returns its argument");
            report.Same(array.Count, 2, "Remove of another node with the same text removes nothing");
            array.Remove(second);
            report.Same(array.ToCompactText(), "[\"3\"]", "Remove takes out that very node");
            array[-1] = "4";
            array["ignored"] = "5";
            array.Add("key", "6");
            report.Same(array.ToCompactText(), "[\"3\",\"4\",\"5\",\"6\"]", "negative indexes and keys append");
            report.That(array["3"] is JsonPendingNode, "an array read by key is a placeholder");
            report.Same(array.Remove("3"), null, "an array removes nothing by key");
            report.Same(string.Join(",", array.Children.Select(node => node.Value).ToArray()), "3,4,5,6", "children in order");
            Modified(report, array.GetEnumerator(), () => array.Add("7"), "array");
        }

        static void Objects(Report report)
        {
            var obj = (JsonObjectNode)JsonNode.Parse("{\"z\":1,\"a\":2,\"m\":3}");
            report.Same(string.Join(",", obj.Select(member => member.Key).ToArray()), "z,a,m", "members in insertion order");
            report.Same(obj[1].Value, "2", "a member by position");
            report.Same(obj[3], null, "a position past the end gives no node");
            report.Same(obj[-1], null, "a negative position gives no node");
            obj["a"] = "two";
            report.Same(obj.ToCompactText(), "{\"z\":\"1\",\"a\":\"two\",\"m\":\"3\"}", "a replaced member keeps its place");
            obj[2] = "three";
            obj[9] = "nine";
            report.Same(obj.ToCompactText(), "{\"z\":\"1\",\"a\":\"two\",\"m\":\"three\"}", "set by position, out of range nothing");
            report.Same(obj.Remove("q"), null, "removing a missing key gives no node");
            report.Same(obj.Remove("z").Value, "1", "Remove by key gives the member's node");
            report.Same(obj.RemoveAt(7), null, "RemoveAt out of range gives no node");
            report.Same(obj.Remove(JsonNode.FromText("two")), null, "Remove of a node not held gives no node");
            JsonNode three = obj["m"];
            report.That(ReferenceEquals(obj.Remove(three), three), "Remove of a held node returns it");
            report.Same(obj.RemoveAt(0).Value, "two", "RemoveAt by position");
            report.Same(obj.Count, 0, "all removed");

            var full = (JsonObjectNode)JsonNode.Parse("{\"x\":1,\"y\":2}");
            Modified(report, full.Children.GetEnumerator(), () => full["w"] = "3", "object");
            report.Raises<NotSupportedException>(() => full.Children.GetEnumerator().Reset(), "an enumeration cannot be reset");
        }

        static void Modified<T>(Report report, IEnumerator<T> steps, Action change, string what)
        {
            steps.MoveNext();
            change();
            report.Raises<InvalidOperationException>(() => steps.MoveNext(), "changing the " + what + " fails its enumeration");
        }

        static void Identity(Report report)
        {
            var shared = new JsonValueNode("s");
            var first = new JsonArrayNode();
            var second = new JsonObjectNode();
            first.Add(shared);
            second.Add("s", shared);
            shared.Value = "changed";
            report.Same(second["s"].Value, "changed", "a node added twice is shared");
            report.That(!new JsonValueNode("s").Equals(new JsonValueNode("s")), "equal texts are not equal nodes");
            report.That(first[0] == shared && first[0].Equals(shared), "a node equals itself");
            report.That(first[0] != null, "a node is not no node");
            report.Same(shared.GetHashCode(), System.Runtime.CompilerServices.RuntimeHelpers.GetHashCode(shared), "identity hash");
            JsonNode text = "from text";
            report.Same(text.Kind, JsonValueKind.Text, "a text converts to a text node");
            report.Same(new JsonArrayNode().AsObjectNode, null, "an array is no object");
            report.Same(new JsonValueNode(1).Children.Count(), 0, "a value has no children");
        }
    }
}
