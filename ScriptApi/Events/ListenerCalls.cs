using System;
using System.Reflection;

namespace KyvexEngine
{
    // Delegate creation and inspection for listener calls.
    internal static class DelegateUtility
    {
        // Raises the runtime's exception when the method does not fit the delegate type.
        public static Delegate CreateDelegate(Type delegateType, object target, MethodInfo method)
        {
            return Delegate.CreateDelegate(delegateType, target, method);
        }

        public static MethodInfo GetMethod(Delegate d)
        {
            return d.Method;
        }
    }

    // One callable entry of an event's call list.
    internal abstract class ListenerCallBase
    {
        protected ListenerCallBase() {}

        protected ListenerCallBase(object target, MethodInfo method)
        {
            if (target == null)
                throw new ArgumentNullException("target");
            if (method == null)
                throw new ArgumentNullException("method");
        }

        public abstract void Invoke(object[] args);
        public abstract bool Matches(object targetObj, MethodInfo method);

        // A call on a destroyed engine object is skipped (and stays in its list).
        protected static bool IsTargetAlive(Delegate d)
        {
            object target = d.Target;
            if (target == null)
                return true;
            Object engineObject = target as Object;
            return (object)engineObject == null || engineObject != null;
        }

        protected static void CheckArgument<T>(object arg, int index)
        {
            if (arg == null || arg is T)
                return;
            throw new ArgumentException(string.Format(ScriptApiTexts.WrongArgumentType, arg.GetType(), typeof(T), index));
        }

        protected static void CheckArgumentCount(object[] args, int count)
        {
            if (args == null || args.Length != count)
                throw new ArgumentException(ScriptApiTexts.WrongArgumentCount + count);
        }

        protected static bool DelegateMatches(Delegate d, object target, MethodInfo method)
        {
            return d.Target == target && DelegateUtility.GetMethod(d).Equals(method);
        }

        protected static T Bind<T>(object target, MethodInfo method) where T : class
        {
            return DelegateUtility.CreateDelegate(typeof(T), target, method) as T;
        }
    }

    internal class ListenerCall : ListenerCallBase
    {
        EngineAction m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += Bind<EngineAction>(target, method);
        }

        public ListenerCall(EngineAction action)
        {
            m_Delegate += action;
        }

        public override void Invoke(object[] args)
        {
            if (IsTargetAlive(m_Delegate))
                m_Delegate();
        }

        public override bool Matches(object targetObj, MethodInfo method) { return DelegateMatches(m_Delegate, targetObj, method); }
    }

    internal class ListenerCall<T1> : ListenerCallBase
    {
        protected EngineAction<T1> m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += Bind<EngineAction<T1>>(target, method);
        }

        public ListenerCall(EngineAction<T1> action)
        {
            m_Delegate += action;
        }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 1);
            CheckArgument<T1>(args[0], 0);
            if (IsTargetAlive(m_Delegate))
                m_Delegate((T1)args[0]);
        }

        public override bool Matches(object targetObj, MethodInfo method) { return DelegateMatches(m_Delegate, targetObj, method); }
    }

    internal class ListenerCall<T1, T2> : ListenerCallBase
    {
        EngineAction<T1, T2> m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += Bind<EngineAction<T1, T2>>(target, method);
        }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 2);
            CheckArgument<T1>(args[0], 0);
            CheckArgument<T2>(args[1], 1);
            if (IsTargetAlive(m_Delegate))
                m_Delegate((T1)args[0], (T2)args[1]);
        }

        public override bool Matches(object targetObj, MethodInfo method) { return DelegateMatches(m_Delegate, targetObj, method); }
    }

    internal class ListenerCall<T1, T2, T3> : ListenerCallBase
    {
        EngineAction<T1, T2, T3> m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += Bind<EngineAction<T1, T2, T3>>(target, method);
        }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 3);
            CheckArgument<T1>(args[0], 0);
            CheckArgument<T2>(args[1], 1);
            CheckArgument<T3>(args[2], 2);
            if (IsTargetAlive(m_Delegate))
                m_Delegate((T1)args[0], (T2)args[1], (T3)args[2]);
        }

        public override bool Matches(object targetObj, MethodInfo method) { return DelegateMatches(m_Delegate, targetObj, method); }
    }

    internal class ListenerCall<T1, T2, T3, T4> : ListenerCallBase
    {
        EngineAction<T1, T2, T3, T4> m_Delegate;

        public ListenerCall(object target, MethodInfo method) : base(target, method)
        {
            m_Delegate += Bind<EngineAction<T1, T2, T3, T4>>(target, method);
        }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 4);
            CheckArgument<T1>(args[0], 0);
            CheckArgument<T2>(args[1], 1);
            CheckArgument<T3>(args[2], 2);
            CheckArgument<T4>(args[3], 3);
            if (IsTargetAlive(m_Delegate))
                m_Delegate((T1)args[0], (T2)args[1], (T3)args[2], (T4)args[3]);
        }

        public override bool Matches(object targetObj, MethodInfo method) { return DelegateMatches(m_Delegate, targetObj, method); }
    }

    // A one-argument call that always passes its own stored argument.
    internal class FixedArgumentListenerCall<T> : ListenerCall<T>
    {
        readonly object[] m_Arguments = new object[1];

        public FixedArgumentListenerCall(Object target, MethodInfo method, T argument) : base(target, method)
        {
            m_Arguments[0] = argument;
        }

        public override void Invoke(object[] args)
        {
            base.Invoke(m_Arguments);
        }
    }
}
