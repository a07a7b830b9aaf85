namespace KyvexEngine.ImageEffects
{
    // Textured quads drawn in immediate mode with every pass of a material:
    // at given screen coordinates, facing a camera at a distance, and
    // one-texel strips along a target's borders. The component itself is
    // no effect: its frame is a plain copy. Main thread only.
    [RequiredComponent(typeof(Camera))]
    [EditModeScript]
    public class EffectDrawing : MonoBehaviour
    {
        const float kQuadDepth = 0.1f;
        const float kDegreesToRadians = 0.017453292f;

        protected virtual void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Debug.Log("EffectDrawing is a drawing helper, not an image effect: the image is copied unchanged.");
            Graphics.Blit(source, destination);
        }

        // A quad over (x1, y1) .. (x2, y2) of the [0, 1] square.
        public static void DrawScreenQuad(float x1, float x2, float y1, float y2, RenderTexture source,
                                          RenderTexture destination, Material material)
        {
            RenderTexture.active = destination;
            material.SetTexture(EffectParameters.MainTexture, source);
            GL.PushMatrix();
            GL.LoadOrtho();
            for (int pass = 0; pass < material.passCount; ++pass)
            {
                material.SetPass(pass);
                GL.Begin(GL.QUADS);
                Corners(x1, x2, y1, y2, kQuadDepth);
                GL.End();
            }
            GL.PopMatrix();
        }

        // A quad filling the camera's view at `distance` in front of it.
        public static void DrawCameraFacingQuad(float distance, RenderTexture source, RenderTexture destination,
                                                Material material, Camera camera)
        {
            RenderTexture.active = destination;
            material.SetTexture(EffectParameters.MainTexture, source);
            GL.PushMatrix();
            GL.LoadIdentity();
            GL.LoadProjectionMatrix(camera.projectionMatrix);
            float half = camera.fieldOfView * 0.5f * kDegreesToRadians;
            float cot = Mathf.Cos(half) / Mathf.Sin(half);
            float aspect = camera.aspect;
            float x1 = aspect / -cot * distance;
            float x2 = aspect / cot * distance;
            float y1 = 1.0f / -cot * distance;
            float y2 = 1.0f / cot * distance;
            for (int pass = 0; pass < material.passCount; ++pass)
            {
                material.SetPass(pass);
                GL.Begin(GL.QUADS);
                Corners(x1, x2, y1, y2, -distance);
                GL.End();
            }
            GL.PopMatrix();
        }

        public static void DrawBorderStrips(RenderTexture target, Material material)
        {
            RenderTexture.active = target;
            GL.PushMatrix();
            GL.LoadOrtho();
            float texelX = 1.0f / target.width;
            float texelY = 1.0f / target.height;
            for (int pass = 0; pass < material.passCount; ++pass)
            {
                material.SetPass(pass);
                GL.Begin(GL.QUADS);
                Corners(0.0f, texelX, 0.0f, 1.0f, kQuadDepth);
                Corners(1.0f - texelX, 1.0f, 0.0f, 1.0f, kQuadDepth);
                Corners(0.0f, 1.0f, 0.0f, texelY, kQuadDepth);
                Corners(0.0f, 1.0f, 1.0f - texelY, 1.0f, kQuadDepth);
                GL.End();
            }
            GL.PopMatrix();
        }

        // Texture coordinates (0,1), (1,1), (1,0), (0,0) on the corners
        // (x1,y1), (x2,y1), (x2,y2), (x1,y2).
        static void Corners(float x1, float x2, float y1, float y2, float z)
        {
            GL.TexCoord2(0.0f, 1.0f);
            GL.Vertex3(x1, y1, z);
            GL.TexCoord2(1.0f, 1.0f);
            GL.Vertex3(x2, y1, z);
            GL.TexCoord2(1.0f, 0.0f);
            GL.Vertex3(x2, y2, z);
            GL.TexCoord2(0.0f, 0.0f);
            GL.Vertex3(x1, y2, z);
        }
    }
}
