#include "core/Trace.h"

#include <QDateTime>
#include <QFile>

#include "core/Globals.h"
#include "platform/PlatformTrace.h"

QString TraceLogFile() { return UserDataFolder + QStringLiteral("Debug.log"); }

void TraceLog(const QString& message, quint32 level) {
  if (level == 0 || (DebugLevel & level) != level || UserDataFolder.isEmpty()) return;
  QString prefix;
  if (level & TraceLevel::Error) prefix = "Error:    ";
  else if (level & TraceLevel::Enter) prefix = "Enter:    ";
  else if (level & TraceLevel::Exit) prefix = "Exit:     ";
  else if (level & TraceLevel::Info) prefix = "Info:     ";
  else prefix = QString(10, ' ');
  QString line = prefix;
  if (DebugLevel & TraceLevel::Time) {
    const QTime t = QTime::currentTime();
    const double secs = t.msecsSinceStartOfDay() / 1000.0;
    line += QString::number(secs, 'f', 2).leftJustified(8, ' ', true) + " : ";
  }
  line += message + "\r\n";
  QFile f(TraceLogFile());
  if (f.open(QIODevice::Append)) f.write(line.toUtf8());
}

void InstallTraceSink() { setTraceSink([](const QString& m, quint32 l) { TraceLog(m, l); }); }
