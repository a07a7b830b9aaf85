#pragma once
// Reports of failed sound-kit calls. The audio code logs a kit call that
// fails and goes on: "<source file>(<line>) : Error executing <call> (<kit
// text>)", with the call's text as the code writes it.
//
// Threading: any thread (the engine log is thread-safe).

#include <source_location>
#include <string>

// The kit's published text for a result; "Unknown error." above 95.
const char* GetSoundKitErrorString(int result);

// The source file of a report: its path within the checkout without the
// extension (the build's "../" prefixes left out), a file split out of a
// component named as that component's ("Runtime/Audio/AudioManager").
std::string SourceFileOf(const std::source_location& where);

// Logs the failure of `callText` as an error reported at that file and line.
void ReportSoundKitError(int result, const char* file, int line, const char* callText);

// True for a result of 0; otherwise logs the failure of `callText` as an
// error at `where` and answers false.
bool CheckSoundKitCall(int result, const char* callText,
                       std::source_location where = std::source_location::current());

// True for a result of 0; otherwise prints "FMOD error in <file> line <line>:
// code=<kit text> (<code>)" to the console (the mixer graph's reports, which
// never stop its construction or update) and answers false.
bool CheckMixerKitCall(int result, std::source_location where = std::source_location::current());
