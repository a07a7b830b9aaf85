using System;
using System.Runtime.CompilerServices;

namespace KyvexEngine
{
    // Logs exceptions that no script caught (on worker threads, finalisers)
    // and tells the engine, which ends the process only on the main thread.
    internal class UnhandledExceptionHandler
    {
        // Called by the engine once its managed assemblies are loaded.
        static void RegisterUECatcher()
        {
            AppDomain.CurrentDomain.UnhandledException += HandleUnhandledException;
        }

        static void HandleUnhandledException(object sender, UnhandledExceptionEventArgs args)
        {
            var e = args.ExceptionObject as Exception;
            if (e != null)
                PrintException("Unhandled Exception: ", e);
            NativeUnhandledExceptionHandler();
        }

        static void PrintException(string title, Exception e)
        {
            for (;;)
            {
                Debug.LogError(title + e.ToString());
                if (e.InnerException == null)
                    break;
                e = e.InnerException;
                title = "Inner Exception: ";
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void NativeUnhandledExceptionHandler();
    }
}
