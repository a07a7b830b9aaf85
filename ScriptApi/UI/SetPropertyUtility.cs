namespace KyvexEngine.UI
{
    // The set-if-changed test of UI property setters: a setter stores the
    // value and marks its component dirty only when these answer true.
    public static class SetPropertyUtility
    {
        // Equality of the type: fieldwise for records, NaN equal to NaN for floats.
        public static bool SetStruct<T>(ref T currentValue, T newValue) where T : struct
        {
            if (currentValue.Equals(newValue))
                return false;
            currentValue = newValue;
            return true;
        }

        // Unchanged when both are null references or the stored object equals
        // the new one by its own equality (a destroyed engine object equals null).
        public static bool SetClass<T>(ref T currentValue, T newValue) where T : class
        {
            if ((currentValue == null && newValue == null) || (currentValue != null && currentValue.Equals(newValue)))
                return false;
            currentValue = newValue;
            return true;
        }
    }
}
