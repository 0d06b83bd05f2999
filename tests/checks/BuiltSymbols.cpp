/*
 * Turns the build's list of object files into report lines for calls the checks look for.
 * CallsInBuiltCode takes a library map of the shape BuiltObjects returns, flattens the objects it
 * keeps into one list, passes that to UndefinedSymbols, and maps each symbol back to its library
 * through the object's path. Failures travel as text in *error, beside an empty map.
 */
#include "checks/BuiltSymbols.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

QMap<QString, QStringList> BuiltObjects(QString* error) {
  QMap<QString, QStringList> libraries;
  QFile list(QCoreApplication::applicationDirPath() + QStringLiteral("/checks-built-objects.txt"));
  if (!list.open(QIODevice::ReadOnly)) {
    if (error) *error = list.fileName() + QStringLiteral(": ") + list.errorString();
    return libraries;
  }
  for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
    QStringList fields = line.split(u'\t', Qt::SkipEmptyParts);
    // A line is a library name and then its objects, parted by tabs; a name with no object after
    // it gets no entry.
    if (fields.size() < 2) continue;
    const QString name = fields.takeFirst();
    libraries.insert(name, fields);
  }
  if (libraries.isEmpty() && error) *error = list.fileName() + QStringLiteral(" lists no objects");
  return libraries;
}

QMap<QString, QStringList> UndefinedSymbols(const QStringList& objects, QString* error) {
  QMap<QString, QStringList> symbols;
  // Without a file argument nm would read a.out in the working folder.
  if (objects.isEmpty()) return symbols;
  for (const QString& object : objects) {
    // One missing object voids the whole result, so a partial build cannot pass for a complete
    // one.
    if (!QFileInfo(object).isFile()) {
      if (error) *error = object + QStringLiteral(": not built");
      return {};
    }
  }
  // "-A" puts the object before each line, also when there is only one.
  QProcess nm;
  nm.start(QStringLiteral("nm"), QStringList{QStringLiteral("-A"), QStringLiteral("-u"), QStringLiteral("-C")} + objects);
  // The wait is at most two minutes, and also returns false when nm could not be started.
  if (!nm.waitForFinished(120000) || nm.exitStatus() != QProcess::NormalExit || nm.exitCode() != 0) {
    if (error) *error = QStringLiteral("nm failed: ") + nm.errorString() + u' ' + QString::fromLocal8Bit(nm.readAllStandardError());
    return {};
  }
  for (const QString& line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    // "object:                 U symbol"
    const qsizetype colon = line.indexOf(u':');
    // In "a.o:          U unlink" the text before the colon is the key, and the symbol starts
    // three characters after the mark's first space.
    const qsizetype mark = line.indexOf(QStringLiteral(" U "), colon);
    if (colon < 0 || mark < 0) continue;
    symbols[line.left(colon)] << line.mid(mark + 3).trimmed();
  }
  return symbols;
}

QStringList CallsInBuiltCode(const QMap<QString, QStringList>& libraries,
                             const std::function<bool(const QString& library, const QString& object)>& skip,
                             const std::function<QString(const QString& symbol)>& formOf) {
  // One nm run reads every object: each run costs far more to start (nm
  // loads its plugins) than to read one object more.
  QStringList objects;
  // Keyed by the path exactly as given to nm, which prints it back before each symbol.
  QMap<QString, QString> libraryOf;
  for (auto lib = libraries.begin(); lib != libraries.end(); ++lib)
    for (const QString& object : lib.value())
      if (!skip(lib.key(), object)) {
        objects << object;
        libraryOf.insert(object, lib.key());
      }
  QStringList found;
  QString error;
  const QMap<QString, QStringList> symbols = UndefinedSymbols(objects, &error);
  // The error joins the findings, so a caller that expects an empty list fails too.
  if (!error.isEmpty()) found << error;
  for (auto it = symbols.begin(); it != symbols.end(); ++it)
    for (const QString& symbol : it.value())
      if (const QString form = formOf(symbol); !form.isEmpty())
        found << QStringLiteral("%1: %2: %3 (%4)").arg(libraryOf.value(it.key()), QFileInfo(it.key()).fileName(), symbol, form);
  return found;
}
