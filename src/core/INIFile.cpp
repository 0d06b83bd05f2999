/*
 * Reads and changes single settings in a text file of bracketed sections and key=value lines.
 * Nothing is cached: each read or write loads the whole file again, brings its line ends to CR LF,
 * and then finds the section and the key by plain text search without regard to case. A null
 * string means "not there" on the way up to the callers, which then use their default, while an
 * empty value counts as found. A write rebuilds one section and saves the whole text back.
 */
#include "core/INIFile.h"

#include <QStringList>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/UniFunctions.h"

namespace {

// The section's extent in text: from its bracketed name (found anywhere,
// without regard to case) up to the first CR LF directly followed by "[".
bool findSection(const QString& text, const QString& section, qsizetype& start, qsizetype& end) {
  start = text.indexOf(QLatin1Char('[') + section + QLatin1Char(']'), 0, Qt::CaseInsensitive);
  if (start < 0) return false;
  // The search begins at the section's own bracket, so the line break before that bracket cannot
  // match. The extent leaves out the line break before the next section.
  end = text.indexOf(QStringLiteral("\r\n["), start);
  if (end < 0) end = text.size();
  return true;
}

// Reads the settings text. A file edited with an editor that ends lines with
// LF alone is read as if its lines ended with CR LF (and written so).
bool readSettings(const QString& file, QString& text) {
  if (!TryReadTextFile(file, text)) return false;
  bool loneLf = false;
  // Stops at the first LF without a CR before it: "a\r\nb" passes unchanged, "a\nb" needs the
  // rewrite below. The test for i == 0 keeps at() from reading before the text.
  for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0 && !loneLf; i = text.indexOf(QLatin1Char('\n'), i + 1))
    loneLf = i == 0 || text.at(i - 1) != QLatin1Char('\r');
  if (!loneLf) return true;
  QString fixed;
  fixed.reserve(text.size() + 64);
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r'))) fixed += QLatin1Char('\r');
    fixed += text.at(i);
  }
  text = fixed;
  return true;
}

// The value of key in the file's text; a null string when missing.
QString lookUp(const QString& text, const QString& section, const QString& key) {
  qsizetype start = 0, end = 0;
  if (!findSection(text, section, start, end)) return QString();
  const QString sectionText = text.mid(start, end - start);
  // The leading line break ties the key to the start of a line: looking for "Path" does not hit
  // "DatabasePath=". The section's name line supplies that break for the first key.
  const QString keyStart = kCrLf + key + QLatin1Char('=');
  if (!sectionText.contains(keyStart, Qt::CaseInsensitive)) return QString();
  return GetDelimitedValue(sectionText, keyStart, kCrLf);
}
}  // namespace

QString GetDelimitedValue(const QString& text, const QString& startDelimiter, const QString& endDelimiter) {
  const qsizetype found = text.indexOf(startDelimiter, 0, Qt::CaseInsensitive);
  if (found < 0) return QString();
  const qsizetype start = found + startDelimiter.size();
  qsizetype end = text.indexOf(endDelimiter, start, Qt::CaseInsensitive);
  if (end < 0) end = text.indexOf(kCrLf, start);
  if (end < 0) end = text.size();
  QString value = text.mid(start, end - start);
  // Null is kept for a missing start delimiter, so a key with nothing after "=" must give an empty
  // string that is not null; otherwise lookUp's callers would take their default.
  if (value.isNull()) value = QStringLiteral("");
  return value;
}

QVariant GetINIVariant(const QString& section, const QString& key, const QVariant& def, const QString& file) {
  if (DebugLevel & TraceLevel::Enter)
    TraceLog(QStringLiteral("GetINIString(") + QStringList{section, key, def.toString(), file}.join(QStringLiteral(", ")) +
               QLatin1Char(')'),
           TraceLevel::Enter);
  QString text;
  readSettings(file, text);
  const QString value = lookUp(text, section, key);
  // A stored value comes back as a string whatever type def has; only def keeps its own type.
  const QVariant result = value.isNull() ? def : QVariant(value);
  TraceLog(QStringLiteral("GetINIString: ") + result.toString(), TraceLevel::Exit);
  return result;
}

QString GetINIString(const QString& section, const QString& key, const QString& def, const QString& file) {
  if (DebugLevel & TraceLevel::Enter)
    TraceLog(QStringLiteral("GetINIString(") + QStringList{section, key, def, file}.join(QStringLiteral(", ")) +
               QLatin1Char(')'),
           TraceLevel::Enter);
  QString text;
  readSettings(file, text);
  QString value = lookUp(text, section, key);
  if (value.isNull()) value = def;
  TraceLog(QStringLiteral("GetINIString: ") + value, TraceLevel::Exit);
  return value;
}

int GetINIInt(const QString& section, const QString& key, int defaultValue, const QString& file) {
  bool ok = false;
  // The default goes through as text, so a missing key parses back to it. Text that is no whole
  // number, such as "abc" or an empty value, or one too large for an int, also gives the default.
  const int v = GetINIString(section, key, QString::number(defaultValue), file).trimmed().toInt(&ok);
  return ok ? v : defaultValue;
}

bool WriteINIString(const QString& section, const QString& key, const QString& value, const QString& file) {
  if (DebugLevel & TraceLevel::Enter)
    TraceLog(QStringLiteral("WriteINIString(") + QStringList{section, key, value, file}.join(QStringLiteral(", ")) +
               QLatin1Char(')'),
           TraceLevel::Enter);
  QString text;
  if (!readSettings(file, text)) {
    // Rewriting a file we could not read would throw its other settings away.
    TraceLog(QStringLiteral("WriteINIString: cannot read ") + file, TraceLevel::Error);
    return false;
  }
  const QString line = key + QLatin1Char('=') + value;
  qsizetype start = 0, end = 0;
  if (findSection(text, section, start, end)) {
    const QStringList lines = text.mid(start, end - start).split(kCrLf);
    const QString prefix = (key + QLatin1Char('=')).toLower();
    QString newSection;
    bool replaced = false;
    for (const QString& l : lines) {
      // Each line of the section that starts with the key is replaced, duplicates too, and takes
      // the caller's spelling of the key.
      if (l.left(prefix.size()).toLower() == prefix) {
        newSection += line;
        replaced = true;
      } else {
        newSection += l;
      }
      newSection += kCrLf;
    }
    // The loop ends every line with a break, the last one too. Setting A=2 in "[Main]\r\nA=1" must
    // drop that final break, since the text after the section brings its own; adding B=3 uses it
    // to start the new line.
    if (replaced)
      newSection.chop(kCrLf.size());
    else
      newSection += line;
    text = text.left(start) + newSection + text.mid(end);
  } else {
    // The new section has to start on its own line, because findSection ends the section before it
    // only at a line break followed by "[".
    if (!text.isEmpty() && !text.endsWith(kCrLf)) text += kCrLf;
    text += QLatin1Char('[') + section + QLatin1Char(']') + kCrLf + line;
  }
  if (!WriteTextFile(file, text)) {
    TraceLog(QStringLiteral("WriteINIString: cannot write ") + file, TraceLevel::Error);
    return false;
  }
  return true;
}
