using System;
using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;

namespace KyvexEngineTests
{
    // Pools, the indexed set, set-if-changed and the UI behaviour base.
    public static class UICollectionCases
    {
        static string Items(IndexedSet<string> set)
        {
            var items = new string[set.Count];
            set.CopyTo(items, 0);
            return string.Join(",", items);
        }

        static IndexedSet<string> Set(params string[] items)
        {
            var set = new IndexedSet<string>();
            foreach (string item in items)
                set.Add(item);
            return set;
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                LogFixture.TakeEntries();
                int gets = 0, releases = 0;
                var pool = new ObjectPool<PooledThing>(x => gets++, x => releases++);
                PooledThing a = pool.Get(), b = pool.Get();
                pool.Release(b);
                pool.Release(a);
                t.Same(pool.countAll, 2, "pool: made");
                t.Same(pool.countInactive, 2, "pool: inactive");
                t.Same(pool.countActive, 0, "pool: active");
                t.That(ReferenceEquals(pool.Get(), a), "pool: the last released comes out first");
                t.Same(gets + " " + releases, "3 2", "pool: callbacks per get and release");

                // A second release of an instance in the pool is refused, so
                // two borrowers never get the same one.
                var c = pool.Get();
                pool.Release(c);
                pool.Release(c);
                t.Same(LogFixture.TakeEntries(), "0:" + "Trying to release an object that has already been released to the pool.\n",
                       "pool: a second release is logged");
                t.Same(pool.countInactive, 1, "pool: a second release is not pushed");
                t.That(!ReferenceEquals(pool.Get(), pool.Get()), "pool: two gets after a double release differ");
                PooledThing older = pool.Get(), newer = pool.Get();
                pool.Release(older);
                pool.Release(newer);
                pool.Release(older);
                t.Same(LogFixture.TakeEntries(), "0:" + "Trying to release an object that has already been released to the pool.\n",
                       "pool: a second release below the top is logged too");
                t.Same(pool.countInactive, 2, "pool: and not pushed");

                List<int> list = ListPool<int>.Get();
                list.Add(1);
                list.Add(2);
                int capacity = list.Capacity;
                ListPool<int>.Release(list);
                List<int> again = ListPool<int>.Get();
                t.That(ReferenceEquals(again, list) && again.Count == 0 && again.Capacity == capacity,
                       "list pool: a released list comes back empty with its capacity");
                ListPool<int>.Release(again);
                t.Raises<NullReferenceException>(() => ListPool<int>.Release(null), "list pool: releasing null");

                var set = Set("A", "B", "C");
                set.Remove("A");
                t.Same(Items(set), "C,B", "set: removing the first moves the last into its place");
                set = Set("A", "B", "C");
                set.Remove("C");
                t.Same(Items(set), "A,B", "set: removing the last");
                set.Add("A");
                t.Same(Items(set), "A,B", "set: a second add does nothing");
                set = Set("A", "B", "C", "D");
                set.RemoveAll(x => x == "A" || x == "C");
                t.Same(Items(set), "D,B", "set: remove-all tests the moved item again");
                t.Same(set.IndexOf("X"), -1, "set: index of an absent item");
                t.That(!set.Remove("X"), "set: removing an absent item");
                set = Set("C", "A", "D", "B");
                set.Sort(string.CompareOrdinal);
                t.Same(Items(set), "A,B,C,D", "set: sorted");
                t.That(set.IndexOf("A") == 0 && set.IndexOf("B") == 1 && set.IndexOf("C") == 2 && set.IndexOf("D") == 3,
                       "set: positions after sorting");
                set[1] = "X";
                t.That(set.IndexOf("X") == 1 && !set.Contains("B"), "set: a replaced item leaves");
                t.Raises<NotSupportedException>(() => set.Insert(0, "Y"), "set: insert",
                                                "An indexed set keeps no order, so inserting at a position has no meaning; use Add.");
                t.Raises<NotImplementedException>(() => set.GetEnumerator(), "set: enumeration");
                t.Raises<ArgumentOutOfRangeException>(() => set.RemoveAt(4), "set: position past the end");

                var holder = HierarchyFixture.Make("set-if-changed");
                var probe = HierarchyFixture.Add<BehaviourProbe>(holder);
                var dead = HierarchyFixture.Add<BehaviourProbe>(HierarchyFixture.Make("destroyed"));
                UIFixture.DestroyComponent(dead);
                BehaviourProbe stored = probe;
                t.That(!SetPropertyUtility.SetClass(ref stored, probe), "SetClass: the same object");
                stored = null;
                t.That(!SetPropertyUtility.SetClass(ref stored, null), "SetClass: null over null");
                t.That(SetPropertyUtility.SetClass(ref stored, probe) && ReferenceEquals(stored, probe), "SetClass: an object over null");
                stored = dead;
                t.That(!SetPropertyUtility.SetClass(ref stored, null) && ReferenceEquals(stored, dead),
                       "SetClass: null over a destroyed object");
                int number = 3;
                t.That(!SetPropertyUtility.SetStruct(ref number, 3), "SetStruct: an equal int");
                t.That(SetPropertyUtility.SetStruct(ref number, 4) && number == 4, "SetStruct: a new int");
                float nan = float.NaN;
                t.That(!SetPropertyUtility.SetStruct(ref nan, float.NaN), "SetStruct: NaN over NaN");
                Color colour = new Color(1, 0, 0, 1);
                t.That(!SetPropertyUtility.SetStruct(ref colour, new Color(1, 0, 0, 1)), "SetStruct: an equal copy of a record");

                t.That(probe.IsActive(), "IsActive: enabled on an active object");
                holder.SetActive(false);
                t.That(!probe.IsActive(), "IsActive: on an inactive object");
                holder.SetActive(true);
                probe.enabled = false;
                t.That(!probe.IsActive(), "IsActive: disabled");
                t.That(!probe.IsDestroyed() && dead.IsDestroyed(), "IsDestroyed: after the native object went away");
            });
        }
    }
}
