// The value types that script fields and bindings carry, declared by name;
// their fields and members arrive with the math and rendering script API.
namespace KyvexEngine
{
    public struct CacheIndex {}
}

namespace KyvexEngine.Rendering
{
    public struct ReflectionProbeBlendInfo {}
}
