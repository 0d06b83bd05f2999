#pragma once
#include <QString>
#include <functional>

// Trace levels (bits of DebugLevel).
namespace TraceLevel {
enum : quint32 { Error = 1, Enter = 2, Exit = 4, Time = 8, Info = 16, DeleteLogAtStart = 0x80000000u };
}

// Appends one line to "Debug.log" in the user data folder when every bit of
// level is set in DebugLevel: the prefix of the highest of error, info, exit
// and entry ("Error:    ", "Info:     ", "Exit:     ", "Enter:    "; none for
// level 8 alone), with bit 8 of DebugLevel the time stamp and " : ", then the
// message. The file stays open between lines (and is opened again when it was
// deleted or replaced). Never raises.
void TraceLog(const QString& message, quint32 level);
// The trace log's path.
QString TraceLogFile();
// Routes the platform layer's traces into TraceLog.
void InstallTraceSink();

// The 8-character time stamp of a trace line: the seconds since midnight as a
// single-precision number (up to 7 significant digits, DecimalSeparator),
// padded with blanks or cut to 8 characters.
QString FormatTraceTimeStamp(double secondsSinceMidnight);
// Replaces the clock that gives the seconds since midnight (tests); an empty
// function restores the system clock.
void SetTraceClock(std::function<double()> secondsSinceMidnight);

// The trace mask as the start-up reads it from [Main] "Debug": a number, or
// "0x" and hexadecimal digits. Returns false (and leaves mask alone) for
// anything else.
bool ParseDebugLevel(const QString& text, quint32& mask);
// Start-up: sets DebugLevel to 1, then to the value of "Settings.ini" [Main]
// "Debug" (default "1") when it reads as a mask; when bit 31 is set deletes
// the trace log before anything is traced; writes the value back as "0x" and
// its hexadecimal digits. SettingsFile and UserDataFolder must be set.
void LoadDebugLevel();
