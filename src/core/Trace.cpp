#include "core/Trace.h"

#include <QFile>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "platform/PlatformTrace.h"

namespace {
std::function<double()>& traceClock() {
  static std::function<double()> clock;
  return clock;
}

// The log stays open while the program writes to it; it is opened again when
// the user data folder changes or the file was deleted or replaced meanwhile.
struct OpenLog {
  std::mutex lock;
  QString path;
  std::unique_ptr<QFile> file;
};
OpenLog& openLog() {
  static OpenLog l;
  return l;
}

bool deletedMeanwhile(const QFile& f) {
  struct stat st {};
  return ::fstat(f.handle(), &st) != 0 || st.st_nlink == 0;
}

void appendLine(const QString& path, const QByteArray& line) {
  OpenLog& l = openLog();
  std::lock_guard<std::mutex> guard(l.lock);
  if (l.file && (l.path != path || deletedMeanwhile(*l.file))) l.file.reset();
  if (!l.file) {
    auto f = std::make_unique<QFile>();
    if (!OpenForAppend(*f, path)) return;
    l.file = std::move(f);
    l.path = path;
  }
  l.file->write(line);
  l.file->flush();
}

double secondsSinceMidnight() {
  if (traceClock()) return traceClock()();
  return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}
}  // namespace

QString TraceLogFile() { return UserDataFolder + QStringLiteral("Debug.log"); }

void SetTraceClock(std::function<double()> clock) { traceClock() = std::move(clock); }

QString FormatTraceTimeStamp(double seconds) {
  // A single-precision number as the locale writes it: 7 significant digits.
  QString number = QString::number(double(float(seconds)), 'g', 7);
  if (DecimalSeparator != QLatin1String(".")) number.replace(QLatin1Char('.'), DecimalSeparator);
  return (number + QString(8, QLatin1Char(' '))).left(8);
}

void TraceLog(const QString& message, quint32 level) {
  if ((level & DebugLevel) != level || UserDataFolder.isEmpty()) return;
  QString line;
  if (level & TraceLevel::Enter) line = QStringLiteral("Enter:    ");
  if (level & TraceLevel::Exit) line = QStringLiteral("Exit:     ");
  if (level & TraceLevel::Info) line = QStringLiteral("Info:     ");
  if (level & TraceLevel::Error) line = QStringLiteral("Error:    ");
  if (DebugLevel & TraceLevel::Time) line += FormatTraceTimeStamp(secondsSinceMidnight()) + QStringLiteral(" : ");
  line += message;
  line += QStringLiteral("\r\n");
  appendLine(TraceLogFile(), line.toUtf8());
}

void InstallTraceSink() {
  setTraceSink([](const QString& m, quint32 l) { TraceLog(m, l); });
}

bool ParseDebugLevel(const QString& raw, quint32& mask) {
  const QString text = raw.trimmed();
  // Hexadecimal as "0x1F" or, as the number syntax of older settings files, "&h1F".
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ||
      text.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
    const QString digits = text.mid(2);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    if (!hex.match(digits).hasMatch()) return false;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok) return false;
    mask = value;
    return true;
  }
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
  if (!number.match(text).hasMatch()) return false;
  const double value = std::nearbyint(text.toDouble());  // a half goes to the even number
  if (value < -2147483648.0 || value > 4294967295.0) return false;
  mask = quint32(qint64(value));
  return true;
}

void LoadDebugLevel() {
  DebugLevel = 1;
  quint32 mask = 1;
  if (ParseDebugLevel(GetINIString(QStringLiteral("Main"), QStringLiteral("Debug"), QStringLiteral("1"), SettingsFile), mask))
    DebugLevel = mask;
  // A fresh log is asked for: remove the old one before the first line.
  if (DebugLevel & TraceLevel::DeleteLogAtStart) DeleteFile(TraceLogFile());
  WriteINIString(QStringLiteral("Main"), QStringLiteral("Debug"),
                 QStringLiteral("0x") + QString::number(DebugLevel, 16).toUpper(), SettingsFile);
}
