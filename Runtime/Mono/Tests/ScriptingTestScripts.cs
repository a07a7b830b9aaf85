using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KyvexTests
{
    public class Base
    {
        public void Update() {}
        public static int Twice(int x) { return 2 * x; }
    }

    public class Derived : Base
    {
        public void Run(int x) {}
        public void Run() {}
        public static void Run(string s) {}
        public void Generic<T>() {}
    }

    public class Holder<T> { public T value; }
    public class IntHolder : Holder<int> {}
}
