#pragma once
// The platform layer sits below the core services, so it cannot call TraceLog
// directly; the core installs its trace function here at start-up.
#include <QString>
#include <functional>

using TraceSink = std::function<void(const QString& message, quint32 level)>;
void setTraceSink(TraceSink sink);
void platformTrace(const QString& message, quint32 level);
