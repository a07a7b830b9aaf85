namespace KyvexEngine.UI
{
    // The fixed texts of the UI class library that are ours to choose:
    // logged errors and exception messages. Each is written once, here.
    internal static class UITexts
    {
        // Pools
        public const string DoubleRelease = "Trying to release an object that has already been released to the pool.";

        // Indexed set
        public const string InsertIntoSet = "An indexed set keeps no order, so inserting at a position has no meaning; use Add.";

        // Canvas update registry: {0} is the element.
        public const string UnregisterDuringRebuild = "Trying to remove {0} from the rebuild list while its rebuild list is being walked.";

        // Layout rebuilder: the prefix of its text form, before the rect transform.
        public const string LayoutRebuilderPrefix = "(Layout Rebuilder for) ";
    }
}
