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

        // Event dispatch: {0} the event data's type, {1} the type the handler takes.
        public const string WrongEventData = "The event data is a {0}, but the handler takes a {1}.";

        // Event dispatch: {0} the handler interface expected, {1} the component's type.
        public const string WrongHandler = "A handler of {0} was expected, but a {1} came.";

        public const string NoHandlerList = "The handler list to fill is null.";

        // Event system: {0} the object a selection was asked for.
        public const string SelectionDuringSelection = "Attempting to select {0} while a selection change is already running; the selection stays as it is.";

        public const string NoInputModule = "No input module is active.";

        // Text without a font while the built-in default font is missing: {0} its object's name.
        public const string TextWithoutFont = "Text '{0}' names no font and the built-in default font \"Arial.ttf\" is not in the built-in resources: it is not drawn.";

        // Tween runner started before Init (or after its host was destroyed).
        public const string TweenWithoutHost = "A tween runner can only start a tween once it has a behaviour to run it on (Init).";

        // Stencil material cache: {0} the base material, {1} the shader property it lacks.
        public const string StencilPropertyMissing = "Material {0} doesn't have the {1} property, so it cannot be masked with the stencil buffer.";

        // The name of a stencil material copy: {0} stencil ID, {1} operation, {2} compare function,
        // {3} write mask, {4} read mask, {5} colour write mask, {6} alpha clip, {7} the base material's name.
        public const string StencilMaterialName = "Stencil Id:{0}, Op:{1}, Comp:{2}, WriteMask:{3}, ReadMask:{4}, ColorMask:{5} AlphaClip:{6} ({7})";

        // The graphics' shared scratch mesh.
        public const string WorkerMeshName = "Shared UI Mesh";

        // Image alpha hit test on a texture that cannot be read: before and after the exception's message.
        public const string AlphaTestUnreadableBefore = "Using the alpha of this image's texture for hit tests failed: ";
        public const string AlphaTestUnreadableAfter = " Make the texture readable, or leave the image's event alpha threshold at 1.";

        // Canvas scaler whose reference resolution cannot be divided by: {0} and {1} its two parts.
        public const string UnusableReferenceResolution = "The canvas scaler's reference resolution ({0}, {1}) needs two positive finite parts; the canvas keeps its scale factor.";

        // Mask: a mask nested below eight others cannot take a stencil bit.
        public const string MaskDepthLimit = "The stencil mask depth limit was reached: 8 masks are nested above this one, so it masks nothing.";

        // Toggle group: {0} the toggle, {1} the group.
        public const string ToggleNotInGroup = "Toggle {0} is not part of the toggle group {1}.";
    

        // Dropdown template checks (the template is the context, but for the first).
        public const string DropdownNoTemplate = "The dropdown template is not assigned. The template needs to be assigned and must have a child GameObject with a Toggle component serving as the item.";
        public const string DropdownNoItemToggle = "The dropdown template is not valid. The template must have a child GameObject with a Toggle component serving as the item.";
        public const string DropdownItemParentNotRect = "The dropdown template is not valid. The child GameObject with a Toggle component (the item) must have a RectTransform on its parent.";
        public const string DropdownItemTextOutside = "The dropdown template is not valid. The Item Text must be on the item GameObject or children of it.";
        public const string DropdownItemImageOutside = "The dropdown template is not valid. The Item Image must be on the item GameObject or children of it.";

        // Names of the objects a shown dropdown makes; an item is named
        // prefix, index, then separator and the option's text when it has one.
        public const string DropdownListName = "Dropdown List";
        public const string DropdownBlockerName = "Blocker";
        public const string DropdownItemNamePrefix = "Item ";
        public const string DropdownItemNameSeparator = ": ";
    }
}
