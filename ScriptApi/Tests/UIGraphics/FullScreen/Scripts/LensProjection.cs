using KyvexEngine;

// On a camera: gives it a projection of its own, FieldOfView degrees high
// at the camera's aspect and clip planes, as an AR camera gets one from its
// lens; the camera's own field of view no longer says what it shows.
public class LensProjection : MonoBehaviour
{
    public float FieldOfView = 40;

    void Awake()
    {
        Camera camera = GetComponent<Camera>();
        float yScale = 1f / Mathf.Tan(FieldOfView * 0.5f * Mathf.Deg2Rad);
        float near = camera.nearClipPlane, far = camera.farClipPlane;
        var projection = new Matrix4x4();
        projection.m00 = yScale / camera.aspect;
        projection.m11 = yScale;
        projection.m22 = -(far + near) / (far - near);
        projection.m23 = -2 * far * near / (far - near);
        projection.m32 = -1;
        camera.projectionMatrix = projection;
    }
}
