using KyvexEngine;

// Shows the default camera over the whole screen: its camera texture, once
// drawn after the scene's camera, blitted to the screen as any texture is.
public class CameraTextureShow : MonoBehaviour
{
    WebCamTexture m_Camera;

    void Start()
    {
        m_Camera = new WebCamTexture();
        m_Camera.Play();
    }

    void OnPostRender()
    {
        Graphics.Blit(m_Camera, (RenderTexture)null);
    }
}
