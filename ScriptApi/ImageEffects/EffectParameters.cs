namespace KyvexEngine.ImageEffects
{
    // The shader-parameter names of the effects' shaders. Effects that share
    // a role share the name.
    internal static class EffectParameters
    {
        internal const string MainTexture = "_MainTex";
        internal const string RampTexture = "_RampTex";
        internal const string RampOffset = "_RampOffset";
        internal const string TextureTransform = "_UV_Transform";
        internal const string Intensity = "_Intensity";
        internal const string OverlayTexture = "_Overlay";
        internal const string NewFrameWeight = "_AccumOrig";
        internal const string RotationMatrix = "_RotationMatrix";
        internal const string CenterRadius = "_CenterRadius";
        internal const string Angle = "_Angle";
        internal const string Strength = "_Strength";
        internal const string OptimizedParameters = "_Parameter";
    }
}
