namespace KyvexEngine.UI
{
    // How the UI library disposes of objects it made (the stencil material
    // copies, for one). Null and destroyed objects are ignored.
    public static class UIObjectUtility
    {
        // At the end of the frame while playing (a game object leaves its
        // parent first); at once outside play.
        public static void Destroy(Object obj)
        {
            if (obj == null)
                return;
            if (Application.isPlaying)
            {
                GameObject gameObject = obj as GameObject;
                if (gameObject != null)
                    gameObject.transform.parent = null;
                Object.Destroy(obj);
            }
            else
                Object.DestroyImmediate(obj);
        }

        // At once in the editor; in the player at the end of the frame.
        public static void DestroyImmediate(Object obj)
        {
            if (obj == null)
                return;
            if (Application.isEditor)
                Object.DestroyImmediate(obj);
            else
                Object.Destroy(obj);
        }
    }
}
