using System;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // The state of the animator that fired an event (filled by the engine).
    // Names and the tag are Animator.StringToHash values.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorStateInfo
    {
        int m_ShortName;
        int m_Name;
        int m_FullPath;
        float m_NormalizedTime;
        float m_Length;
        float m_Speed;
        float m_SpeedMultiplier;
        int m_Tag;
        int m_Loop;

        // True when the name's hash is the full path, the short name or the name, tried in that order.
        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_FullPath || hash == m_ShortName || hash == m_Name;
        }

        public bool IsTag(string tag) { return Animator.StringToHash(tag) == m_Tag; }

        public int fullPathHash { get { return m_FullPath; } }
        [Obsolete("Use AnimatorStateInfo.fullPathHash instead.")]
        public int nameHash { get { return m_Name; } }
        public int shortNameHash { get { return m_ShortName; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
        public float length { get { return m_Length; } }
        public float speed { get { return m_Speed; } }
        public float speedMultiplier { get { return m_SpeedMultiplier; } }
        public int tagHash { get { return m_Tag; } }
        public bool loop { get { return m_Loop != 0; } }
    }

    // A transition an animator is taking (filled by the engine). Bit 1 of the
    // type marks an entry transition, bit 2 an exit transition.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorTransitionInfo
    {
        int m_FullPath;
        int m_UserName;
        int m_Name;
        float m_NormalizedTime;
        bool m_AnyState;
        int m_TransitionType;

        const int kEntry = 1 << 1;
        const int kExit = 1 << 2;

        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_Name || hash == m_FullPath;
        }

        public bool IsUserName(string name) { return Animator.StringToHash(name) == m_UserName; }

        public int fullPathHash { get { return m_FullPath; } }
        public int nameHash { get { return m_Name; } }
        public int userNameHash { get { return m_UserName; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
        public bool anyState { get { return m_AnyState; } }
        public bool entry { get { return (m_TransitionType & kEntry) != 0; } }
        public bool exit { get { return (m_TransitionType & kExit) != 0; } }
    }

    // The clip of the animator that fired an event: the clip's instance ID and weight.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorClipInfo
    {
        int m_ClipInstanceID;
        float m_Weight;

        public float weight { get { return m_Weight; } }
    }

    // A legacy animation state as scripts see it.
    public sealed class AnimationState
    {
        internal IntPtr m_Ptr;
    }

    // The record an animation hands to the script method that an event calls.
    // The engine fills the fields in declaration order; `source` says who
    // fired it (0 nobody, 1 a legacy animation, 2 an animator).
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        const int kFiredByLegacy = 1;
        const int kFiredByAnimator = 2;

        float m_Time;
        string m_FunctionName = "";
        string m_StringParameter = "";
        Object m_ObjectReferenceParameter;
        float m_FloatParameter;
        int m_IntParameter;
        int m_MessageOptions;
        int m_Source;
        AnimationState m_StateSender;
        AnimatorStateInfo m_AnimatorStateInfo;
        AnimatorClipInfo m_AnimatorClipInfo;

        public float time { get { return m_Time; } set { m_Time = value; } }
        public string functionName { get { return m_FunctionName; } set { m_FunctionName = value; } }
        public string stringParameter { get { return m_StringParameter; } set { m_StringParameter = value; } }
        [Obsolete("Use stringParameter instead")]
        public string data { get { return m_StringParameter; } set { m_StringParameter = value; } }
        public Object objectReferenceParameter { get { return m_ObjectReferenceParameter; } set { m_ObjectReferenceParameter = value; } }
        public float floatParameter { get { return m_FloatParameter; } set { m_FloatParameter = value; } }
        public int intParameter { get { return m_IntParameter; } set { m_IntParameter = value; } }
        public SendMessageOptions messageOptions { get { return (SendMessageOptions)m_MessageOptions; } set { m_MessageOptions = (int)value; } }
        public bool isFiredByLegacy { get { return m_Source == kFiredByLegacy; } }
        public bool isFiredByAnimator { get { return m_Source == kFiredByAnimator; } }

        // The three readers below log an error when the event came from the
        // other kind of animation, and return the field in any case.
        public AnimationState animationState
        {
            get
            {
                if (!isFiredByLegacy)
                    Debug.LogError(ScriptApiTexts.AnimationStateNotLegacy);
                return m_StateSender;
            }
        }

        public AnimatorStateInfo animatorStateInfo
        {
            get
            {
                if (!isFiredByAnimator)
                    Debug.LogError(ScriptApiTexts.AnimatorStateInfoNotAnimator);
                return m_AnimatorStateInfo;
            }
        }

        public AnimatorClipInfo animatorClipInfo
        {
            get
            {
                if (!isFiredByAnimator)
                    Debug.LogError(ScriptApiTexts.AnimatorClipInfoNotAnimator);
                return m_AnimatorClipInfo;
            }
        }

        // 33 x the function name's hash + the bit pattern of the time; a null
        // function name raises NullReferenceException.
        public override int GetHashCode()
        {
            return unchecked(33 * NameHash(m_FunctionName) + BitConverter.ToInt32(BitConverter.GetBytes(m_Time), 0));
        }

        // The class library's string hash over UTF-16 units, two at a time,
        // so that event hashes do not depend on the runtime's string hash.
        static int NameHash(string text)
        {
            int length = text.Length;
            int hash = 0;
            int i = 0;
            unchecked
            {
                for (; i + 1 < length; i += 2)
                    hash = 961 * hash + 31 * text[i] + text[i + 1];
                if (i < length)
                    hash = 31 * hash + text[i];
            }
            return hash;
        }
    }

    // The limits of a human bone's muscles: eleven 32-bit values as the engine stores them.
    [StructLayout(LayoutKind.Sequential)]
    public struct HumanLimit
    {
        Vector3 m_Min;
        Vector3 m_Max;
        Vector3 m_Center;
        float m_AxisLength;
        int m_UseDefaultValues;
    }

    // A bone of a model mapped to a human bone of an avatar.
    [StructLayout(LayoutKind.Sequential)]
    public struct HumanBone
    {
        string m_BoneName;
        string m_HumanName;
        public HumanLimit limit;

        public string boneName { get { return m_BoneName; } set { m_BoneName = value; } }
        public string humanName { get { return m_HumanName; } set { m_HumanName = value; } }
    }

    // A bone of an avatar's skeleton in its rest pose.
    [StructLayout(LayoutKind.Sequential)]
    public struct SkeletonBone
    {
        public string name;
        public Vector3 position;
        public Quaternion rotation;
        public Vector3 scale;
        public int transformModified;
    }
}
