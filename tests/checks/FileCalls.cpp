#include "checks/FileCalls.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "checks/FilePrivateHelpers.h"

namespace {

// The line (from 1) of position at in text.
int lineAt(const QString& text, qsizetype at) { return int(QStringView(text).left(at).count(u'\n')) + 1; }

// The names the text declares of one of types ("QFile f", "QDir* dir",
// "QFile file_", "std::optional<QFile> f" is not counted).
QSet<QString> declaredOf(const QString& code, const QString& types) {
  QSet<QString> names;
  const QRegularExpression decl(QStringLiteral("\\b(?:%1)\\b\\s*[*&]?\\s*(\\w+)\\s*[({;=,)]").arg(types));
  for (auto m = decl.globalMatch(code); m.hasNext();) names.insert(m.next().captured(1));
  return names;
}

// The text of the call's parentheses from open (the "(") to its match.
QString callArguments(const QString& code, qsizetype open) {
  int depth = 0;
  for (qsizetype i = open; i < code.size(); ++i) {
    if (code[i] == u'(') ++depth;
    else if (code[i] == u')' && --depth == 0) return code.mid(open + 1, i - open - 1);
  }
  return code.mid(open + 1);
}

}  // namespace

QList<FileCall> FileCallsIn(const QString& source, const QString& declarations) {
  const QString code = SourceCodeOnly(source);
  const QString declared = code + QLatin1Char('\n') + SourceCodeOnly(declarations);
  QList<std::pair<qsizetype, QString>> found;
  auto add = [&](qsizetype at, const QString& form) { found.append({at, form}); };

  static const QRegularExpression qfileStatic(
      QStringLiteral("\\bQFile\\s*::\\s*(remove|rename|copy|link|moveToTrash|resize)\\s*\\("));
  for (auto m = qfileStatic.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    add(x.capturedStart(), QStringLiteral("QFile::") + x.captured(1));
  }
  static const QRegularExpression folderCall(
      QStringLiteral("(?:\\.|->)\\s*(mkpath|mkdir|rmdir|rmpath|removeRecursively)\\s*\\("));
  for (auto m = folderCall.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    add(x.capturedStart(), QStringLiteral("QDir::") + x.captured(1));
  }
  // Members of file and folder objects: on a name declared of their type, or
  // on an object made in place ("QDir(folder).remove(name)").
  const QSet<QString> files = declaredOf(declared, QStringLiteral("QFile|QSaveFile|QTemporaryFile|QDir|QFileDevice"));
  static const QRegularExpression member(
      QStringLiteral("(\\w+)\\s*(?:\\.|->)\\s*(remove|rename|copy|link|moveToTrash|resize)\\s*\\("));
  for (auto m = member.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    if (files.contains(x.captured(1))) add(x.capturedStart(), QStringLiteral("QFile::") + x.captured(2));
  }
  static const QRegularExpression madeInPlace(
      QStringLiteral("\\b(QFile|QDir)\\s*\\([^;]*?\\)\\s*\\.\\s*(remove|rename|copy|link|moveToTrash|resize)\\s*\\("));
  for (auto m = madeInPlace.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    add(x.capturedStart(), x.captured(1) + QStringLiteral("::") + x.captured(2));
  }
  // A file opened for writing: any open() whose mode writes, unless on a
  // buffer in memory.
  const QSet<QString> buffers = declaredOf(declared, QStringLiteral("QBuffer"));
  static const QRegularExpression qtOpen(QStringLiteral("(?:(\\w+)\\s*(?:\\.|->)\\s*)open\\s*\\("));
  static const QRegularExpression writingMode(
      QStringLiteral("\\b(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\\b"));
  for (auto m = qtOpen.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    const QString args = callArguments(code, x.capturedEnd() - 1);
    if (writingMode.match(args).hasMatch() && !buffers.contains(x.captured(1)))
      add(x.capturedStart(), QStringLiteral("open for writing"));
  }
  static const QRegularExpression posixOpen(QStringLiteral("(?<![\\w.>])(?:::\\s*)?(open|openat)\\s*\\("));
  static const QRegularExpression posixWritingFlag(QStringLiteral("\\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\\b"));
  for (auto m = posixOpen.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    if (posixWritingFlag.match(callArguments(code, x.capturedEnd() - 1)).hasMatch())
      add(x.capturedStart(), QStringLiteral("::open for writing"));
  }
  static const QRegularExpression posixCall(QStringLiteral(
      "(?<![\\w.>])(?:::|std\\s*::\\s*)\\s*(unlink|unlinkat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|"
      "mkdir|mkdirat|rmdir|creat|truncate|ftruncate|mkstemp|mkdtemp|tmpfile)\\s*\\("));
  for (auto m = posixCall.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    add(x.capturedStart(), QStringLiteral("::") + x.captured(1));
  }
  static const QRegularExpression fsCall(QStringLiteral(
      "\\bfilesystem\\s*::\\s*(remove|remove_all|rename|copy|copy_file|copy_symlink|create_directory|"
      "create_directories|create_hard_link|create_symlink|create_directory_symlink|resize_file|permissions)\\b"));
  for (auto m = fsCall.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    add(x.capturedStart(), QStringLiteral("std::filesystem::") + x.captured(1));
  }
  static const QRegularExpression stream(QStringLiteral("\\b(ofstream|fstream|wofstream|QTemporaryFile|QTemporaryDir)\\b"));
  for (auto m = stream.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    add(x.capturedStart(), x.captured(1));
  }
  // fopen's mode is a text: read from the source itself.
  static const QRegularExpression fopen(QStringLiteral("(?<![\\w.>])(?:::\\s*)?(fopen|freopen|fdopen)\\s*\\("));
  for (auto m = fopen.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    const QString args = callArguments(source, x.capturedEnd() - 1);
    static const QRegularExpression mode(QStringLiteral("\"([^\"]*)\"\\s*$"));
    const auto modeMatch = mode.match(args);
    const QString text = modeMatch.hasMatch() ? modeMatch.captured(1) : QStringLiteral("w");
    if (text.contains(u'w') || text.contains(u'a') || text.contains(u'+'))
      add(x.capturedStart(), x.captured(1) + QStringLiteral(" for writing"));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<FileCall> calls;
  qsizetype last = -1;
  for (const auto& [at, form] : found) {
    if (at == last) continue;  // one call, found by two forms
    last = at;
    calls.append({lineAt(code, at), form});
  }
  return calls;
}

bool MayCallFileSystem(const QString& relativePath) {
  return relativePath.startsWith(QLatin1String("core/Files")) || relativePath.startsWith(QLatin1String("platform/"));
}

QMap<QString, QList<FileCall>> FileCallsOutsideFileModule(const QString& srcFolder) {
  QMap<QString, QList<FileCall>> result;
  const QString root = srcFolder.endsWith(u'/') ? srcFolder : srcFolder + u'/';
  QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = path.mid(root.size());
    if (MayCallFileSystem(relative)) continue;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    QString header;
    if (path.endsWith(QLatin1String(".cpp"))) {
      QFile h(path.chopped(4) + QStringLiteral(".h"));
      if (h.open(QIODevice::ReadOnly)) header = QString::fromUtf8(h.readAll());
    }
    const QList<FileCall> calls = FileCallsIn(QString::fromUtf8(f.readAll()), header);
    if (!calls.isEmpty()) result.insert(relative, calls);
  }
  return result;
}
