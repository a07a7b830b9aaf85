using KyvexEngine;

namespace KyvexTests
{
    // Level loads as scripts start them.
    public static class LevelCalls
    {
        public static void LoadByIndex(int index) { Application.LoadLevel(index); }
        public static void LoadByName(string name) { Application.LoadLevel(name); }
        public static string LoadAsync(string name) { return (Application.LoadLevelAsync(name) == null).ToString(); }
    }
}
