using System;
using System.Collections.Generic;

namespace KyvexEngineTests
{
    // Collects the failed cases of one table run. Floats are compared by
    // their bit patterns, so -0 and +0 differ and NaN equals NaN.
    public class CaseTable
    {
        readonly List<string> m_Failures = new List<string>();

        public void That(bool holds, string what)
        {
            if (!holds)
                m_Failures.Add(what);
        }

        public void Same<T>(T actual, T expected, string what)
        {
            if (!EqualityComparer<T>.Default.Equals(actual, expected))
                m_Failures.Add(what + ": got " + Text(actual) + ", expected " + Text(expected));
        }

        public static unsafe int Bits(float value)
        {
            return *(int*)&value;
        }

        public void Bits(float actual, float expected, string what)
        {
            if (Bits(actual) != Bits(expected))
                m_Failures.Add(what + ": got " + Hex(actual) + ", expected " + Hex(expected));
        }

        // Float text by bit pattern, so that failures tell -0 from +0 and show
        // the exact value compared.
        public static string Hex(float value)
        {
            return "0x" + Bits(value).ToString("x8");
        }

        public static string Hex(KyvexEngine.Vector3 v)
        {
            return "(" + Hex(v.x) + ", " + Hex(v.y) + ", " + Hex(v.z) + ")";
        }

        public void Bits(KyvexEngine.Vector3 actual, KyvexEngine.Vector3 expected, string what)
        {
            Bits(actual.x, expected.x, what + ".x");
            Bits(actual.y, expected.y, what + ".y");
            Bits(actual.z, expected.z, what + ".z");
        }

        // Within tol of each other, component by component (for results of trigonometry).
        public void Near(KyvexEngine.Vector3 actual, KyvexEngine.Vector3 expected, float tol, string what)
        {
            if (Math.Abs(actual.x - expected.x) > tol || Math.Abs(actual.y - expected.y) > tol || Math.Abs(actual.z - expected.z) > tol)
                m_Failures.Add(what + ": got " + Hex(actual) + ", expected " + Hex(expected));
        }

        public void Near(float actual, float expected, float tol, string what)
        {
            if (!(Math.Abs(actual - expected) <= tol))
                m_Failures.Add(what + ": got " + Hex(actual) + ", expected " + Hex(expected));
        }

        public void Near(KyvexEngine.Quaternion actual, KyvexEngine.Quaternion expected, float tol, string what)
        {
            Near(actual.x, expected.x, tol, what + ".x");
            Near(actual.y, expected.y, tol, what + ".y");
            Near(actual.z, expected.z, tol, what + ".z");
            Near(actual.w, expected.w, tol, what + ".w");
        }

        // The exception type (and message, when given) that action raises.
        public void Raises<E>(Action action, string what, string message = null) where E : Exception
        {
            try
            {
                action();
                m_Failures.Add(what + ": nothing raised");
            }
            catch (Exception e)
            {
                if (e.GetType() != typeof(E))
                    m_Failures.Add(what + ": raised " + e.GetType().FullName + " " + e.Message);
                else if (message != null && e.Message != message)
                    m_Failures.Add(what + ": message '" + e.Message + "'");
            }
        }

        static string Text(object value)
        {
            if (value is float)
                return Hex((float)value);
            return value is KyvexEngine.Color || value is KyvexEngine.Vector3 ? "a value" : "" + value;
        }

        // Runs the cases and gives the report: empty when all held.
        public static string Run(Action<CaseTable> cases)
        {
            CaseTable table = new CaseTable();
            try
            {
                cases(table);
            }
            catch (Exception e)
            {
                table.m_Failures.Add("escaped: " + e);
            }
            return string.Join("\n", table.m_Failures);
        }
    }
}
