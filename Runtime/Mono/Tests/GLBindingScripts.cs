using System;
using KyvexEngine;

namespace KyvexTests
{
    // Calls into the GL bindings; each answers a short text.
    public static class GLCalls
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
                return e.GetType().Name + " '" + e.Message + "'";
            }
        }

        // Every gizmo call; the player draws none.
        public static string Gizmos()
        {
            return Try(() => {
                KyvexEngine.Gizmos.color = Color.red;
                KyvexEngine.Gizmos.matrix = Matrix4x4.identity;
                KyvexEngine.Gizmos.DrawLine(KyvexEngine.Vector3.zero, KyvexEngine.Vector3.one);
                KyvexEngine.Gizmos.DrawWireCube(KyvexEngine.Vector3.zero, KyvexEngine.Vector3.one);
                KyvexEngine.Gizmos.DrawCube(KyvexEngine.Vector3.zero, KyvexEngine.Vector3.one);
            });
        }

        // A quad, then each refused mode.
        public static string Quad()
        {
            GL.Begin(GL.QUADS);
            GL.TexCoord2(0, 0);
            GL.Vertex3(0, 0, 0);
            GL.Vertex(new KyvexEngine.Vector3(1, 0, 0));
            GL.Vertex3(1, 1, 0);
            GL.Vertex3(0, 1, 0);
            GL.End();
            GL.Begin(GL.LINES);
            GL.End();
            return Try(() => GL.Begin(2)) + " " + Try(() => GL.Begin(3)) + " " + Try(() => GL.Begin(6));
        }

        // A released buffer as random-write target, then a live one; clearing.
        public static string RandomWrite()
        {
            ComputeBuffer buffer = new ComputeBuffer(4, 4);
            ComputeBuffer released = new ComputeBuffer(4, 4);
            released.Release();
            string text = Try(() => Graphics.SetRandomWriteTarget(1, released));
            Graphics.SetRandomWriteTarget(2, buffer);
            Graphics.ClearRandomWriteTargets();
            buffer.Release();
            return text;
        }

        // Blits without a material or offsets: each logs and draws nothing.
        public static void BlitsWithoutMaterial()
        {
            Graphics.Blit(null, null, null);
            Graphics.BlitMultiTap(null, null, null, new Vector2(1, 0));
        }

        public static void ClearWithSkybox(Camera camera, bool clearDepth) { GL.ClearWithSkybox(clearDepth, camera); }

        public static void Clears()
        {
            GL.Clear(true, false, Color.red);
            GL.Clear(false, true, Color.red);
            GL.Clear(true, true, Color.red, 0.5f);
        }

        // Sixteen pushes around a changed world matrix, sixteen pops, one more.
        public static string Stack()
        {
            Matrix4x4 moved = Matrix4x4.identity;
            moved.m03 = 7;
            GL.MultMatrix(moved);
            for (int i = 0; i < 16; ++i)
                GL.PushMatrix();
            GL.MultMatrix(Matrix4x4.identity);
            for (int i = 0; i < 16; ++i)
                GL.PopMatrix();
            return "popped";
        }
    }
}
