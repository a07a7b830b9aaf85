using KyvexEngine;

// Draws a red square over the middle half of the screen after each camera
// has drawn, and says once which camera it drew for.
public class RenderObjectQuad : MonoBehaviour
{
    Material material;

    void OnRenderObject()
    {
        if (material == null)
        {
            material = new Material(Shader.Find("Hidden/Internal-Colored"));
            material.SetColor("_Color", Color.red);
            Debug.Log("drawn after camera " + Camera.current.name);
        }
        material.SetPass(0);
        GL.PushMatrix();
        GL.LoadOrtho();
        GL.Begin(GL.QUADS);
        GL.Vertex3(0.25f, 0.25f, 0);
        GL.Vertex3(0.75f, 0.25f, 0);
        GL.Vertex3(0.75f, 0.75f, 0);
        GL.Vertex3(0.25f, 0.75f, 0);
        GL.End();
        GL.PopMatrix();
    }
}
