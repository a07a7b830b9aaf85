using System;

// A serialized record that holds a script component reference.
[Serializable]
public struct TargetSlot
{
    public ReferenceTarget target;
}
