using System.Runtime.CompilerServices;
using KyvexEngine;
using KyvexEngineTests;

namespace KyvexAnimationTests
{
    // Test-only calls of the test executable: each turns what it is given into
    // the engine's records and hands back what those turn into.
    public static class AvatarBoneHooks
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CrossHumanBone(ref HumanBone bone, out HumanBone crossed);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern HumanBone[] CrossHumanBones(HumanBone[] bones);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CrossSkeletonBone(ref SkeletonBone bone, out SkeletonBone crossed);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern SkeletonBone[] CrossSkeletonBones(SkeletonBone[] bones);
    }

    // Bones with every kind of text and with values whose bits a float
    // operation could change cross to the engine and back: texts come back
    // equal (null as ""), every other field with the same bits.
    public static unsafe class AvatarBoneCases
    {
        // Bone i is named Names[i]; its k-th 32-bit value has the bits Patterns[(i + k) % 7].
        static readonly string[] Names = {
            "Hips", "H\u00f6fte", "\u810a\u690e", "\ud83e\uddb4 bone", "", null, "a\0b",
        };
        static readonly int[] Patterns = {
            0x7fc12345,                    // quiet NaN with a payload
            0x7f800001,                    // signalling NaN
            unchecked((int)0x80000000),    // -0
            unchecked((int)0xff800000),    // negative infinity
            0x00000001,                    // smallest subnormal
            0x3fc00000,                    // 1.5
            unchecked((int)0xffc0002a),    // negative NaN with a payload
        };

        static void Fill(int* words, int count, int bone, int first)
        {
            for (int k = 0; k < count; ++k)
                words[k] = Patterns[(bone + first + k) % 7];
        }

        static void CheckWords(CaseTable t, int* words, int count, int bone, int first, string what)
        {
            for (int k = 0; k < count; ++k)
                t.Same(words[k], Patterns[(bone + first + k) % 7], what + " word " + k);
        }

        static HumanBone Human(int i)
        {
            HumanBone bone = new HumanBone();
            bone.boneName = Names[i];
            bone.humanName = Names[(i + 1) % Names.Length];
            Fill((int*)&bone.limit, 11, i, 0);
            return bone;
        }

        static SkeletonBone Skeleton(int i)
        {
            SkeletonBone bone = new SkeletonBone();
            bone.name = Names[i];
            Fill((int*)&bone.position, 3, i, 0);
            Fill((int*)&bone.rotation, 4, i, 3);
            Fill((int*)&bone.scale, 3, i, 7);
            Fill(&bone.transformModified, 1, i, 10);
            return bone;
        }

        // The name of bone i after a crossing: a null name comes back empty.
        static string Crossed(int i)
        {
            return Names[i % Names.Length] ?? "";
        }

        static void Check(CaseTable t, HumanBone crossed, int i, string what)
        {
            t.Same(crossed.boneName, Crossed(i), what + " boneName");
            t.Same(crossed.humanName, Crossed(i + 1), what + " humanName");
            CheckWords(t, (int*)&crossed.limit, 11, i, 0, what + " limit");
        }

        static void Check(CaseTable t, SkeletonBone crossed, int i, string what)
        {
            t.Same(crossed.name, Crossed(i), what + " name");
            CheckWords(t, (int*)&crossed.position, 3, i, 0, what + " position");
            CheckWords(t, (int*)&crossed.rotation, 4, i, 3, what + " rotation");
            CheckWords(t, (int*)&crossed.scale, 3, i, 7, what + " scale");
            CheckWords(t, &crossed.transformModified, 1, i, 10, what + " transformModified");
        }

        static HumanBone[] HumanTable()
        {
            HumanBone[] bones = new HumanBone[Names.Length];
            for (int i = 0; i < bones.Length; ++i)
                bones[i] = Human(i);
            return bones;
        }

        static SkeletonBone[] SkeletonTable()
        {
            SkeletonBone[] bones = new SkeletonBone[Names.Length];
            for (int i = 0; i < bones.Length; ++i)
                bones[i] = Skeleton(i);
            return bones;
        }

        // Both tables as arrays, for the engine side's own checks.
        public static void CrossTables()
        {
            AvatarBoneHooks.CrossHumanBones(HumanTable());
            AvatarBoneHooks.CrossSkeletonBones(SkeletonTable());
        }

        public static string Run()
        {
            return CaseTable.Run(t =>
            {
                for (int i = 0; i < Names.Length; ++i)
                {
                    HumanBone human = Human(i);
                    HumanBone crossedHuman;
                    AvatarBoneHooks.CrossHumanBone(ref human, out crossedHuman);
                    Check(t, crossedHuman, i, "human bone " + i);
                    // The record handed over is left as it was, null name included.
                    t.That(human.boneName == Names[i] && human.humanName == Names[(i + 1) % Names.Length],
                           "human bone " + i + " as sent");
                    CheckWords(t, (int*)&human.limit, 11, i, 0, "human bone " + i + " as sent");
                    SkeletonBone skeleton = Skeleton(i);
                    SkeletonBone crossedSkeleton;
                    AvatarBoneHooks.CrossSkeletonBone(ref skeleton, out crossedSkeleton);
                    Check(t, crossedSkeleton, i, "skeleton bone " + i);
                }

                HumanBone[] humans = AvatarBoneHooks.CrossHumanBones(HumanTable());
                t.Same(humans.Length, Names.Length, "human bones");
                for (int i = 0; i < humans.Length; ++i)
                    Check(t, humans[i], i, "human bones[" + i + "]");
                SkeletonBone[] skeletons = AvatarBoneHooks.CrossSkeletonBones(SkeletonTable());
                t.Same(skeletons.Length, Names.Length, "skeleton bones");
                for (int i = 0; i < skeletons.Length; ++i)
                    Check(t, skeletons[i], i, "skeleton bones[" + i + "]");

                // No array crosses as no bones: an empty array comes back.
                t.Same(AvatarBoneHooks.CrossHumanBones(null).Length, 0, "null human bones");
                t.Same(AvatarBoneHooks.CrossHumanBones(new HumanBone[0]).Length, 0, "empty human bones");
                t.Same(AvatarBoneHooks.CrossSkeletonBones(null).Length, 0, "null skeleton bones");
            });
        }
    }
}
