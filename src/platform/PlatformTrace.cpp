/*
 * Hands trace messages to one installed sink and drops them while none is set.
 */
#include "platform/PlatformTrace.h"

namespace {
TraceSink& sink() {
  static TraceSink s;
  return s;
}
}  // namespace

void setTraceSink(TraceSink s) { sink() = std::move(s); }

void platformTrace(const QString& message, quint32 level) {
  if (sink()) sink()(message, level);
}
