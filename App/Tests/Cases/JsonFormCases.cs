using System;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Threading;
using KyvexApp;
using KyvexApp.Json;
using Newtonsoft.Json.Linq;

namespace KyvexAppTests
{
    // The JSON tree written out: the compact, indented and JSON texts (each
    // read back by the parser, the JSON text by Json.NET too), escaping, the
    // tagged binary form with its Base64 and file wrappers, and the depth
    // limit of every form.
    public static class JsonFormCases
    {
        const string Sample = "{\"z\":1,\"a\":[1.5,\"x\\\"y\",true],\"m\":{\"k\\\"ey\":\"\\t\"},\"d\":0.1}";

        public static string Run()
        {
            return Report.Of(report =>
            {
                Texts(report);
                Escaping(report);
                foreach (string culture in new[] { "", "de-DE" })
                {
                    Thread.CurrentThread.CurrentCulture = new CultureInfo(culture);
                    JsonText(report, culture);
                    BinaryTags(report, culture);
                }
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
                BinaryWrappers(report);
                Failures(report);
                Depth(report);
            });
        }

        static void Texts(Report report)
        {
            var five = new JsonValueNode(5);
            report.Same(five.ToCompactText(), "\"5\"", "a compact value is quoted");
            report.Same(five.ToJsonText(0), "5", "a JSON number is not");
            JsonNode nested = JsonNode.Parse("{\"a\":[1,2],\"b\":{}}");
            report.Same(nested.ToCompactText(), "{\"a\":[\"1\",\"2\"],\"b\":{}}", "the compact form");
            report.Same(nested.ToIndentedText(""),
                        "{ \n  \"a\" : [\n    \"1\",\n    \"2\"\n  ],\n  \"b\" : { \n  }\n}", "the indented form");
            report.Same(nested.ToJsonText(0),
                        "{ \n  \"a\": [\n    1,\n    2\n    ],\n  \"b\": { \n    }\n  }", "the JSON form");
            JsonNode sample = JsonNode.Parse(Sample);
            string compact = sample.ToCompactText();
            report.Same(JsonNode.Parse(compact).ToCompactText(), compact, "the compact form reads back");
            report.Same(JsonNode.Parse(sample.ToIndentedText("")).ToCompactText(), compact, "the indented form reads back");
            report.Same(JsonNode.Parse(sample.ToJsonText(0)).ToCompactText(), compact, "the JSON form reads back");
        }

        static void Escaping(Report report)
        {
            var rows = new[]
            {
                new { Text = "a\tb\"c", Expected = "a\\tb\\\"c" },
                new { Text = "\b\f\n\r\\", Expected = "\\b\\f\\n\\r\\\\" },
                new { Text = "\u0001\u00e9/", Expected = "\u0001\u00e9/" },
            };
            foreach (var row in rows)
                report.Same(JsonNode.EscapeText(row.Text), row.Expected, "the escaped form of " + row.Expected);
        }

        // Booleans are written and keys escaped, so Json.NET reads the text.
        static void JsonText(Report report, string culture)
        {
            string text = JsonNode.Parse(Sample).ToJsonText(0);
            JObject read = null;
            try
            {
                read = JObject.Parse(text);
            }
            catch (Exception e)
            {
                report.That(false, "Json.NET reads the JSON form in culture \"" + culture + "\": " + e.Message);
                return;
            }
            report.Same((bool)read["a"][2], true, "a boolean in the JSON form");
            report.Same((string)read["a"][1], "x\"y", "an escaped text in the JSON form");
            report.Same((string)read["m"]["k\"ey"], "\t", "an escaped key in the JSON form");
            report.Same((double)read["a"][0], 1.5, "a number in the JSON form in culture \"" + culture + "\"");
            report.Same((double)read["d"], 0.1, "a decimal in the JSON form in culture \"" + culture + "\"");
        }

        static byte Tag(JsonNode node)
        {
            var memory = new MemoryStream();
            node.SaveBinary(memory);
            return memory.ToArray()[0];
        }

        static JsonNode RoundTrip(JsonNode node)
        {
            return JsonNode.LoadBinaryBase64(node.SaveBinaryBase64());
        }

        static void BinaryTags(Report report, string culture)
        {
            JsonNode parsed = JsonNode.Parse("[1.5,1,\"abc\",\"123\",0.1,true,\"true\",1e300]");
            var rows = new[]
            {
                new { Node = parsed[0], Tag = 7, Kind = JsonValueKind.Float, Text = "1.5" },
                new { Node = parsed[1], Tag = 4, Kind = JsonValueKind.Int, Text = "1" },
                new { Node = parsed[2], Tag = 3, Kind = JsonValueKind.Text, Text = "abc" },
                new { Node = parsed[3], Tag = 3, Kind = JsonValueKind.Text, Text = "123" },
                new { Node = parsed[4], Tag = 5, Kind = JsonValueKind.Double, Text = "0.1" },
                new { Node = parsed[5], Tag = 6, Kind = JsonValueKind.Bool, Text = "true" },
                new { Node = parsed[6], Tag = 3, Kind = JsonValueKind.Text, Text = "true" },
                new { Node = parsed[7], Tag = 5, Kind = JsonValueKind.Double, Text = "1E+300" },
                new { Node = (JsonNode)new JsonValueNode(2.25f), Tag = 7, Kind = JsonValueKind.Float, Text = "2.25" },
                new { Node = (JsonNode)new JsonValueNode("\u0001"), Tag = 3, Kind = JsonValueKind.Text, Text = "\u0001" },
            };
            foreach (var row in rows)
            {
                string what = " of " + row.Text + " in culture \"" + culture + "\"";
                report.Same((int)Tag(row.Node), row.Tag, "the binary tag" + what);
                JsonNode back = RoundTrip(row.Node);
                report.Same(back.Kind, row.Kind, "the kind read back" + what);
                report.Same(back.Value, row.Text, "the text read back" + what);
            }
            report.Same(RoundTrip(parsed[4]).DoubleValue, 0.1, "0.1 reads back as 0.1");
        }

        static void BinaryWrappers(Report report)
        {
            JsonNode sample = JsonNode.Parse(Sample);
            JsonNode back = RoundTrip(sample);
            report.Same(string.Join(",", back.AsObjectNode.Select(member => member.Key).ToArray()), "z,a,m,d",
                        "keys keep their order through Base64");
            report.Same(back.ToCompactText(), sample.ToCompactText(), "the tree comes back through Base64");

            var memory = new MemoryStream();
            new JsonValueNode(9).SaveBinary(memory);
            report.Same(memory.ToArray().Length, 5, "an integer is its tag and four bytes");
            report.Same(Convert.ToBase64String(memory.ToArray()), new JsonValueNode(9).SaveBinaryBase64(), "standard Base64");

            string path = Path.Combine(Path.GetTempPath(), "kyvex-json-" + Guid.NewGuid().ToString("N") + ".bin");
            using (FileStream file = File.Create(path))
                sample.SaveBinary(file);
            report.Same(JsonNode.LoadBinaryFile(path).ToCompactText(), sample.ToCompactText(), "a tree read from its file");
            File.Delete(path);
            report.That(!File.Exists(path), "the loaded file is closed");

            var stream = new MemoryStream(new byte[] { 3, 1, (byte)'x' });
            JsonNode.LoadBinary(stream);
            report.That(!stream.CanRead, "loading closes its stream");
            report.Same(new JsonArrayNode().SaveBinaryBase64(), Convert.ToBase64String(new byte[] { 1, 0, 0, 0, 0 }),
                        "an empty array is its tag and a zero count");
        }

        // Arrays nested `levels` deep, the innermost holding one value.
        static string NestedArrays(int levels)
        {
            return new string('[', levels) + "1" + new string(']', levels);
        }

        // Every form writes and reads up to MaxDepth nested arrays and objects;
        // deeper trees, and a tree that holds itself, raise InvalidDataException
        // naming the limit at once (100,000 levels overflowed the stack).
        static void Depth(Report report)
        {
            JsonNode deepest = JsonNode.Parse(NestedArrays(JsonNode.MaxDepth));
            report.Same(RoundTrip(deepest).ToCompactText(), deepest.ToCompactText(), "the deepest tree round-trips");
            report.Same(JsonNode.Parse(deepest.ToJsonText(0)).ToCompactText(), deepest.ToCompactText(),
                        "the deepest tree's JSON form reads back");
            var selfHolding = new JsonObjectNode();
            selfHolding.Add("me", selfHolding);
            var tooDeep = new[]
            {
                Tuple.Create("one level too deep", JsonNode.Parse(NestedArrays(JsonNode.MaxDepth + 1))),
                Tuple.Create("100,000 levels", JsonNode.Parse(NestedArrays(100000))),
                Tuple.Create("a tree that holds itself", (JsonNode)selfHolding),
            };
            string limit = JsonNode.MaxDepth.ToString(CultureInfo.InvariantCulture);
            var started = DateTime.UtcNow;
            foreach (var row in tooDeep)
            {
                JsonNode tree = row.Item2;
                var forms = new[]
                {
                    Tuple.Create("compact", (Action)(() => tree.ToCompactText())),
                    Tuple.Create("indented", (Action)(() => tree.ToIndentedText(""))),
                    Tuple.Create("JSON", (Action)(() => tree.ToJsonText(0))),
                    Tuple.Create("binary", (Action)(() => tree.SaveBinary(new MemoryStream()))),
                };
                foreach (var form in forms)
                {
                    try
                    {
                        form.Item2();
                        report.That(false, row.Item1 + ", " + form.Item1 + " form: written");
                    }
                    catch (InvalidDataException e)
                    {
                        report.That(e.Message.Contains(limit), row.Item1 + ", " + form.Item1 + " form: " + e.Message);
                    }
                }
            }
            var nestedBinary = new MemoryStream();
            for (int i = 0; i < 100000; i++)
                nestedBinary.Write(new byte[] { (byte)JsonValueKind.Array, 1, 0, 0, 0 }, 0, 5);
            nestedBinary.Position = 0;
            report.Raises<InvalidDataException>(() => JsonNode.LoadBinary(nestedBinary), "a binary form 100,000 levels deep");
            report.That(DateTime.UtcNow - started < TimeSpan.FromSeconds(2), "too deep trees are refused at once");
        }

        static void Failures(Report report)
        {
            var value = new JsonValueNode("x");
            value.Kind = JsonValueKind.Array;
            report.Raises<InvalidOperationException>(() => value.ToJsonText(0), "a value of an unwritable kind");
            report.Raises<InvalidDataException>(() => JsonNode.LoadBinaryBase64(Convert.ToBase64String(new byte[] { 9 })),
                                                "an unknown binary tag");
            var truncated = new MemoryStream(new byte[] { 4, 1, 0 });
            report.Raises<EndOfStreamException>(() => JsonNode.LoadBinary(truncated), "a truncated binary form");
            report.That(!truncated.CanRead, "a failed load closes its stream too");
            var unavailable = new Action[]
            {
                () => value.SaveCompressed(new MemoryStream()), () => value.SaveCompressedFile("x"),
                () => value.SaveCompressedBase64(), () => JsonNode.LoadCompressed(new MemoryStream()),
                () => JsonNode.LoadCompressedFile("x"), () => JsonNode.LoadCompressedBase64(""),
            };
            foreach (Action entry in unavailable)
                report.Raises<NotSupportedException>(entry, "a compressed form is not available");
        }
    }
}
