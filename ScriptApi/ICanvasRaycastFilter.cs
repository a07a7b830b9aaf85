namespace KyvexEngine
{
    // A component that can refuse UI raycast hits at some screen points of
    // its element (canvas groups, images with alpha tests, masks).
    public interface ICanvasRaycastFilter
    {
        bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera);
    }
}
