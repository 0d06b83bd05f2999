#include "core/INIFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {
QStringList readLines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  text.replace("\r\n", "\n");
  QStringList lines = text.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}
}  // namespace

QString GetINIString(const QString& section, const QString& key, const QString& def, const QString& file) {
  bool inSection = false;
  for (const QString& raw : readLines(file)) {
    const QString line = raw.trimmed();
    if (line.startsWith('[') && line.endsWith(']')) {
      inSection = line.mid(1, line.size() - 2).compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!inSection) continue;
    const int eq = line.indexOf('=');
    if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return def;
}

bool WriteINIString(const QString& section, const QString& key, const QString& value, const QString& file) {
  QStringList lines = readLines(file);
  int secStart = -1, secEnd = lines.size();
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.startsWith('[') && line.endsWith(']')) {
      if (secStart >= 0) { secEnd = i; break; }
      if (line.mid(1, line.size() - 2).compare(section, Qt::CaseInsensitive) == 0) secStart = i;
    }
  }
  const QString entry = key + "=" + value;
  if (secStart < 0) {
    lines << "[" + section + "]" << entry;
  } else {
    bool done = false;
    int lastKey = secStart;
    for (int i = secStart + 1; i < secEnd; ++i) {
      const QString line = lines[i].trimmed();
      const int eq = line.indexOf('=');
      if (eq > 0) {
        lastKey = i;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) { lines[i] = entry; done = true; break; }
      }
    }
    if (!done) lines.insert(lastKey + 1, entry);
  }
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write((lines.join("\r\n") + "\r\n").toUtf8());
  return f.commit();
}
