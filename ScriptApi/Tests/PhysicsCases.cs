using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using KyvexEngine;

namespace KyvexEngineTests
{
    public static class ParticleFixture
    {
        // The stand-in systems' plays and stops since the last call: "Play root Play a".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();
    }

    public static class PhysicsFixture
    {
        // The distance, mask and depth range of each 2D ray since the last call.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeDepthRanges();
    }

    public static class PhysicsCases
    {
        static ParticleSystem System(string name, GameObject parent = null)
        {
            return HierarchyFixture.Add<ParticleSystem>(HierarchyFixture.Make(name, parent));
        }

        // The documented default text of each parameter of the method ("" where it has none).
        internal static string[] Defaults(Type type, string method, params Type[] parameters)
        {
            ParameterInfo[] infos = type.GetMethod(method, parameters).GetParameters();
            string[] texts = new string[infos.Length];
            for (int i = 0; i < infos.Length; ++i)
            {
                ParameterDefaultAttribute text = (ParameterDefaultAttribute)Attribute.GetCustomAttribute(infos[i], typeof(ParameterDefaultAttribute));
                texts[i] = text == null ? "" : text.Value;
            }
            return texts;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                // root(PS) -> plain -> child(PS): the walk stops at the plain object.
                ParticleSystem root = System("root");
                GameObject plain = HierarchyFixture.Make("plain", root.gameObject);
                System("child", plain);
                root.Play();
                t.Same(ParticleFixture.TakeCalls(), "Play root", "a system under a plain object is not collected");

                // top(PS) -> A(PS) -> B(PS), and a sibling C(PS) after A: each
                // child in order, followed by its own descendants.
                ParticleSystem top = System("top");
                ParticleSystem a = System("A", top.gameObject);
                System("B", a.gameObject);
                System("C", top.gameObject);
                top.Play(true);
                t.Same(ParticleFixture.TakeCalls(), "Play top Play A Play B Play C", "Play(true) in hierarchy order");
                top.Stop();
                t.Same(ParticleFixture.TakeCalls(), "Stop top Stop A Stop B Stop C", "Stop() with children");
                top.Play(false);
                t.Same(ParticleFixture.TakeCalls(), "Play top", "Play(false) starts only the root");
                a.Stop(false);
                t.Same(ParticleFixture.TakeCalls(), "Stop A", "Stop(false) stops only that one");

                ParticleSystem dead = System("dead");
                UIFixture.DestroyComponent(dead);
                t.Raises<NullReferenceException>(() => dead.Play(true), "Play(true) on a destroyed system");
                t.Raises<NullReferenceException>(() => dead.Stop(false), "Stop(false) on a destroyed system");
                t.Same(ParticleFixture.TakeCalls(), "", "nothing played on a destroyed system");

                // A missed 2D ray leaves the record zero; the short forms cast
                // over every depth.
                RaycastHit2D miss = Physics2D.Raycast(new Vector2(1, 2), new Vector2(0, -1), 5.0f, 3);
                t.Same(miss.collider, null, "missed 2D ray: collider");
                t.Same(miss.point, new Vector2(0, 0), "missed 2D ray: point");
                t.Same(miss.normal, new Vector2(0, 0), "missed 2D ray: normal");
                t.Bits(miss.fraction, 0.0f, "missed 2D ray: fraction");
                t.Same(miss.rigidbody, null, "missed 2D ray: rigidbody");
                t.Same(miss.transform, null, "missed 2D ray: transform");
                Physics2D.Raycast(Vector2.zero, new Vector2(1, 0), 2.0f, 1, -4.0f, 7.0f);
                t.Same(Physics2D.RaycastAll(Vector2.zero, new Vector2(1, 0), 9.0f, -5).Length, 0, "RaycastAll of an empty world");
                t.Same(PhysicsFixture.TakeDepthRanges(),
                       "5.000000,3,-inf,inf 2.000000,1,-4.000000,7.000000 9.000000,-5,-inf,inf", "2D rays' depth ranges");

                // Hits and collisions without colliders.
                RaycastHit none = new RaycastHit();
                t.Same(none.collider, null, "empty hit: collider");
                t.Same(none.rigidbody, null, "empty hit: rigidbody");
                t.Same(none.transform, null, "empty hit: transform");
                t.Raises<NullReferenceException>(() => { GameObject g = new Collision().gameObject; }, "Collision without either party");

                // The documented defaults of the long forms.
                Type v3 = typeof(Vector3), hit = typeof(RaycastHit).MakeByRefType(), qti = typeof(QueryTriggerInteraction);
                t.Same(Physics.DefaultRaycastLayers, -5, "DefaultRaycastLayers");
                t.Same(string.Join(",", Defaults(typeof(Physics), "Raycast", v3, v3, hit, typeof(float), typeof(int), qti)),
                       ",,,Mathf.Infinity,DefaultRaycastLayers,QueryTriggerInteraction.UseGlobal", "Raycast(origin, direction, ...)");
                t.Same(string.Join(",", Defaults(typeof(Physics), "Raycast", typeof(Ray), hit, typeof(float), typeof(int), qti)),
                       ",,Mathf.Infinity,DefaultRaycastLayers,QueryTriggerInteraction.UseGlobal", "Raycast(ray, ...)");
                t.Same(string.Join(",", Defaults(typeof(Physics), "RaycastAll", typeof(Ray), typeof(float), typeof(int), qti)),
                       ",Mathf.Infinity,DefaultRaycastLayers,QueryTriggerInteraction.UseGlobal", "RaycastAll(ray, ...)");
                t.Same(string.Join(",", Defaults(typeof(Physics2D), "Raycast", typeof(Vector2), typeof(Vector2), typeof(float), typeof(int),
                                                 typeof(float), typeof(float))),
                       ",,Mathf.Infinity,DefaultRaycastLayers,-Mathf.Infinity,Mathf.Infinity", "Physics2D.Raycast");
                t.Same(string.Join(",", Defaults(typeof(ParticleSystem), "Play", typeof(bool))), "true", "Play(withChildren)");
            });
        }
    }
}
