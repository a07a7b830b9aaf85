namespace KyvexEngine
{
    // Listener delegates of the serialized events: no result, zero to four arguments.
    public delegate void EngineAction();
    public delegate void EngineAction<T0>(T0 arg0);
    public delegate void EngineAction<T0, T1>(T0 arg0, T1 arg1);
    public delegate void EngineAction<T0, T1, T2>(T0 arg0, T1 arg1, T2 arg2);
    public delegate void EngineAction<T0, T1, T2, T3>(T0 arg0, T1 arg1, T2 arg2, T3 arg3);
}
