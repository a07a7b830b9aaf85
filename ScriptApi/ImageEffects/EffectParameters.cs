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
        internal const string SeparableOffsets = "_Offsets";
        internal const string Blur = "_Blur";
        internal const string BlurredCopy = "_VignetteTex";
        internal const string FringeStrength = "_FringeStrength";
        internal const string FringeSecondary = "_FringeSecondary";
        internal const string FringeOffset = "_FringeOffset";
        internal const string DivisorReciprocal = "_DivisorReciprocal";
        internal const string BlurSize = "_BlurSize";
        internal const string BlurArea = "_BlurArea";
        internal const string BlurredTexture = "_Blurred";
        internal const string LookupScale = "_Scale";
        internal const string LookupOffset = "_Offset";
        internal const string LookupTexture = "_ClutTex";
        internal const string Threshold = "_Threshold";
        internal const string RangeTexture = "_RangeTex";
        internal const string MeasuredTexture = "_CurTex";
        internal const string AdaptParameters = "_AdaptParams";
        internal const string ChannelLookup = "_RgbTex";
        internal const string DepthWeightLookup = "_ZCurve";
        internal const string DepthChannelLookup = "_RgbDepthTex";
        internal const string Saturation = "_Saturation";
        internal const string SelectiveFrom = "selColor";
        internal const string SelectiveTo = "targetColor";
        internal const string FullDepth = "_FullDepth";
        internal const string BlurredDepth = "_BlurredDepth";
        internal const string Sensitivity = "_Sensitivity";
        internal const string EdgesOnly = "_BgFade";
        internal const string SampleDistance = "_SampleDistance";
        internal const string BackgroundColour = "_BgColor";
        internal const string Exponent = "_Exponent";
        internal const string LuminanceThreshold = "_Threshold";
        internal const string BloomTexture = "_Bloom";
        internal const string BlurOffsets = "_BlurOffsets";
        internal const string ThresholdVector = "_ThresholdVector";
        internal const string ColourBuffer = "_ColorBuffer";
        internal const string FlareColour = "_TintColor";
        internal const string StretchWidth = "_StretchWidth";
        internal const string BrightThreshold = "_BrightThreshold";
        internal const string MaskAmount = "_MaskAmount";
        internal const string VignetteAmount = "_VignetteAmount";
        internal const string EdgeThresholdMin = "_EdgeThresholdMin";
        internal const string EdgeThreshold = "_EdgeThreshold";
        internal const string EdgeSharpness = "_EdgeSharpness";
        internal const string OffsetScale = "_OffsetScale";
        internal const string BlurRadius = "_BlurRadius";
        internal const string NoiseTexture = "_NoiseTex";
        internal const string ChannelNoise = "_NoisePerChannel";
        internal const string ChannelTiling = "_NoiseTilingPerChannel";
        internal const string ToneSplit = "_MidGrey";
        internal const string NoiseAmount = "_NoiseAmount";
        internal const string FrameCount = "_FrameCount";
        internal const string GrainTexture = "_GrainTex";
        internal const string ScratchTexture = "_ScratchTex";
        internal const string GrainOffsetScale = "_GrainOffsetScale";
        internal const string ScratchOffsetScale = "_ScratchOffsetScale";
        internal const string RangeScale = "_RangeScale";
        internal const string CurveTexture = "_Curve";
        internal const string ExposureAdjustment = "_ExposureAdjustment";
        internal const string AdaptionSpeed = "_AdaptionSpeed";
        internal const string HdrParameters = "_HdrParams";
        internal const string SmallLuminance = "_SmallTex";
        internal const string BlurRadius4 = "_BlurRadius4";
        internal const string SunPosition = "_SunPosition";
        internal const string SunThreshold = "_SunThreshold";
        internal const string SunColour = "_SunColor";
        internal const string SkyboxTexture = "_Skybox";
        internal static readonly string[] FlareTints = { "_TintA", "_TintB", "_TintC", "_TintD" };
    }
}
