using KyvexEngine;

namespace KyvexTests
{
    // Calls into the particle-system bindings over the systems the test
    // made; each answers a short text.
    public static class ParticleCalls
    {
        static ParticleSystem kept;

        static ParticleSystem Find(string name)
        {
            return GameObject.Find(name).GetComponent<ParticleSystem>();
        }

        public static string StopFountain() { Find("Fountain").Stop(); return "stopped"; }
        public static string PlayFountain() { Find("Fountain").Play(); return "played"; }
        public static string PlayWithChildren() { Find("Root").Play(); return "played"; }
        public static string PlayAlone() { Find("Top").Play(false); return "played"; }
        public static string PlayTop() { Find("Top").Play(); return "played"; }

        public static string Keep() { kept = Find("Gone"); return "kept"; }

        // The kept system after its native side is gone, one call of each
        // binding (the single-system forms reach them directly).
        public static string CallsOnTheKept()
        {
            string text = "";
            try { kept.Play(false); text += "played"; }
            catch (System.NullReferenceException) { text += "NullReferenceException"; }
            try { kept.Stop(false); text += " stopped"; }
            catch (System.NullReferenceException) { text += " NullReferenceException"; }
            return text;
        }
    }
}
