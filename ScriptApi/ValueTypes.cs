// The value types that script fields and bindings carry, declared by name;
// their fields and members arrive with the math and rendering script API.
namespace KyvexEngine
{
    public struct Vector3 {}
    public struct Vector4 {}
    public struct Rect {}
    public struct Quaternion {}
    public struct Matrix4x4 {}
    public struct Bounds {}
    public struct Resolution {}
    public struct Particle {}
    public struct Color {}
    public struct LayerMask {}
    public struct Keyframe {}
    public struct BoneWeight {}
    public struct CacheIndex {}
    public struct GradientColorKey {}
    public struct GradientAlphaKey {}
    public sealed class AnimationCurve {}
    public sealed class Gradient {}
}

namespace KyvexEngine.Rendering
{
    public struct SphericalHarmonicsL2 {}
    public struct ReflectionProbeBlendInfo {}
}
