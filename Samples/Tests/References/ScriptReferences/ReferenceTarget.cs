using KyvexEngine;

// A script component that other behaviours refer to; it does nothing itself.
public class ReferenceTarget : MonoBehaviour
{
}
