using System;

namespace KyvexEngine
{
    // Marks a script method that other peers may call on the same network
    // view: an arriving call runs on the first script of the view's game
    // object that declares the method with this attribute.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute {}
}
