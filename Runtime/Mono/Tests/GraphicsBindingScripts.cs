using System;
using System.Reflection;
using KyvexEngine;

namespace KyvexTests
{
    // Calls into the immediate drawing bindings of Graphics; each answers a short text.
    public static class GraphicsCalls
    {
        static string Try(Action call)
        {
            try
            {
                call();
                return "ok";
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        public static Mesh Triangle()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new KyvexEngine.Vector3[] { new KyvexEngine.Vector3(0, 0, 0), new KyvexEngine.Vector3(1, 0, 0), new KyvexEngine.Vector3(0, 1, 0) };
            mesh.triangles = new int[] { 0, 1, 2 };
            return mesh;
        }

        // Drawing before and after a pass was set; a null mesh each time.
        public static string Draw(Material material, Mesh mesh, bool setPass)
        {
            if (setPass)
                material.SetPass(0);
            string text = Try(() => Graphics.DrawMeshNow(null, Matrix4x4.identity));
            Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
            return text;
        }

        public static void SetPassAndBegin(Material material)
        {
            material.SetPass(0);
            Begin();
        }

        public static void Begin()
        {
            GL.Begin(GL.TRIANGLES);
            GL.End();
        }

        // A texture drawn into a 16 x 16 screen rectangle the way the GUI does
        // (the argument record is the engine's own, reached by reflection).
        public static void DrawTexture(Texture texture)
        {
            Type record = typeof(Graphics).Assembly.GetType("KyvexEngine.InternalDrawTextureArguments");
            object arguments = Activator.CreateInstance(record);
            record.GetField("screenRect").SetValue(arguments, new Rect(0, 0, 16, 16));
            record.GetField("texture").SetValue(arguments, texture);
            record.GetField("sourceRect").SetValue(arguments, new Rect(0, 0, 1, 1));
            record.GetField("color").SetValue(arguments, new Color32(255, 255, 255, 255));
            typeof(Graphics).GetMethod("DrawTexture", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { arguments });
        }

        public static void Indirect(ComputeBuffer buffer) { Graphics.DrawProceduralIndirect(MeshTopology.Triangles, buffer, 0); }

        // A render texture's colour with the screen's depth, and the reverse.
        public static void MixTargets(RenderTexture texture)
        {
            MethodInfo set = typeof(Graphics).GetMethod("Internal_SetRTSimple", BindingFlags.NonPublic | BindingFlags.Static);
            RenderBuffer screen = new RenderBuffer();
            set.Invoke(null, new object[] { texture.colorBuffer, screen, 0, -1 });
            set.Invoke(null, new object[] { screen, texture.depthBuffer, 0, -1 });
        }
    }

    // Draws a rectangle over the middle half of the target after its camera
    // rendered, through the first pass of a material made from shader text.
    public class QuadPainter : MonoBehaviour
    {
        public static string shaderText;
        public static string passSet = "";

        public static void Use(string text) { shaderText = text; }
        public static string PassSet() { return passSet; }
        Material m_Material;

        void OnPostRender()
        {
            if (m_Material == null)
            {
#pragma warning disable 618
                m_Material = new Material(shaderText);
#pragma warning restore 618
                m_Material.SetColor("_Color", new Color(0.2f, 0.4f, 0.8f, 1));
            }
            passSet = m_Material.SetPass(0).ToString();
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

        void OnDestroy() { KyvexEngine.Object.DestroyImmediate(m_Material); }
    }
}
