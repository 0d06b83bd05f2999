#pragma once
#include <QString>

// Trace levels (bits of DebugLevel).
namespace TraceLevel {
enum : quint32 { Error = 1, Enter = 2, Exit = 4, Time = 8, Info = 16 };
}

// Appends one line to "Debug.log" in the user data folder when every bit of
// level is set in DebugLevel. Never raises.
void TraceLog(const QString& message, quint32 level);
// The trace log's path.
QString TraceLogFile();
// Routes the platform layer's traces into TraceLog.
void InstallTraceSink();
