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

// The names given a value that holds one of modes (a word of the
// alternatives): "const auto mode = QIODevice::WriteOnly;", "int flags{O_CREAT}",
// "flags |= O_TRUNC".
QSet<QString> namesHolding(const QString& code, const QString& modes) {
  QSet<QString> names;
  const QRegularExpression held(
      QStringLiteral("\\b(\\w+)\\s*(?:[|]?=(?!=)|\\{|\\()[^;{}()]*\\b(?:%1)\\b").arg(modes));
  for (auto m = held.globalMatch(code); m.hasNext();) names.insert(m.next().captured(1));
  return names;
}

// Whether args (a call's arguments) name one of names as a word.
bool namesOneOf(const QString& args, const QSet<QString>& names) {
  static const QRegularExpression word(QStringLiteral("\\b\\w+\\b"));
  for (auto m = word.globalMatch(args); m.hasNext();)
    if (names.contains(m.next().captured(0))) return true;
  return false;
}

// The number of arguments at the top level of a call's arguments.
int argumentCount(const QString& args) {
  if (args.trimmed().isEmpty()) return 0;
  int depth = 0, count = 1;
  for (const QChar c : args) {
    if (c == u'(' || c == u'[' || c == u'{' || c == u'<') ++depth;
    else if (c == u')' || c == u']' || c == u'}' || c == u'>') --depth;
    else if (c == u',' && depth == 0) ++count;
  }
  return count;
}

// Whether the name starting at at is no call of the free function: a member
// ("obj . rename(", "p -> remove("), a qualified name ("Mine:: link(") or a
// declaration or definition, where a type stands before it ("int unlink(",
// "bool rename(", "Files* link(").
bool notAFreeCall(const QString& code, qsizetype at) {
  qsizetype b = at;
  while (b > 0 && code[b - 1].isSpace()) --b;
  if (b > 0 && (code[b - 1] == u'.' || code[b - 1] == u':')) return true;
  if (b > 1 && code[b - 1] == u'>' && code[b - 2] == u'-') return true;
  // "ok && unlink(p)" is a call; "Files* link(" and "Files& link(" declare.
  if (b > 1 && code[b - 1] == u'&' && code[b - 2] == u'&') return false;
  while (b > 0 && (code[b - 1] == u'*' || code[b - 1] == u'&' || code[b - 1].isSpace())) --b;
  qsizetype a = b;
  while (a > 0 && (code[a - 1].isLetterOrNumber() || code[a - 1] == u'_' || code[a - 1] == u'>')) --a;
  const QString type = code.mid(a, b - a);
  // A type has a name ("int", "QString", "optional<int>"); a lone ">" compares.
  if (!type.contains(QRegularExpression(QStringLiteral("[A-Za-z_]")))) return false;
  static const QSet<QString> statements{"return", "else", "do", "throw", "co_return", "co_await", "case", "not", "and", "or"};
  return !statements.contains(type);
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
  // Made in place: "QFile(path).remove()", "QDir{folder}.remove(name)",
  // "QDir::home().remove(name)", "QDir::current().rename(a, b)".
  static const QRegularExpression madeInPlace(QStringLiteral(
      "\\b(QFile|QDir|QSaveFile)\\s*(?:::\\s*(?:home|current|root|temp)\\s*)?(?:\\([^;]*?\\)|\\{[^;]*?\\})\\s*\\.\\s*"
      "(remove|rename|copy|link|moveToTrash|resize)\\s*\\("));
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
  // A mode may be held in a variable first.
  const QSet<QString> writingModes = namesHolding(code, QStringLiteral("WriteOnly|ReadWrite|Append|Truncate|NewOnly"));
  for (auto m = qtOpen.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    const QString args = callArguments(code, x.capturedEnd() - 1);
    if ((writingMode.match(args).hasMatch() || namesOneOf(args, writingModes)) && !buffers.contains(x.captured(1)))
      add(x.capturedStart(), QStringLiteral("open for writing"));
  }
  static const QRegularExpression posixOpen(QStringLiteral("(?<![\\w.>])(?:::\\s*)?(open|openat)\\s*\\("));
  static const QRegularExpression posixWritingFlag(QStringLiteral("\\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\\b"));
  const QSet<QString> writingFlags = namesHolding(code, QStringLiteral("O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND"));
  for (auto m = posixOpen.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    const QString args = callArguments(code, x.capturedEnd() - 1);
    if (posixWritingFlag.match(args).hasMatch() || namesOneOf(args, writingFlags))
      add(x.capturedStart(), QStringLiteral("::open for writing"));
  }
  // The C and POSIX calls, as "::unlink(", "std::rename(" or plain "unlink("
  // (a plain name that a type stands before is a declaration; C's remove
  // takes one argument, the algorithm std::remove three).
  static const QRegularExpression posixCall(QStringLiteral(
      "(?<![\\w.>:])((?:::|std\\s*::)\\s*)?(unlink|unlinkat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|"
      "mkdir|mkdirat|rmdir|creat|creat64|truncate|truncate64|ftruncate|ftruncate64|mkstemp|mkstemp64|mkostemp|mkdtemp|"
      "tmpfile|tmpfile64|remove)\\s*\\("));
  // A name the file gives a variable or lambda of its own ("const auto
  // rename = [](...) {...};") is called as that, not as the C function.
  QSet<QString> ownNames;
  static const QRegularExpression ownName(
      QStringLiteral("\\b(?:auto|std\\s*::\\s*function\\s*<[^;]*?>)\\s*[&*]?\\s*(\\w+)\\s*[=({]"));
  for (auto m = ownName.globalMatch(code); m.hasNext();) ownNames.insert(m.next().captured(1));
  for (auto m = posixCall.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    if (x.captured(1).isEmpty() && (notAFreeCall(code, x.capturedStart(2)) || ownNames.contains(x.captured(2))))
      continue;
    if (x.captured(2) == QLatin1String("remove") && argumentCount(callArguments(code, x.capturedEnd() - 1)) != 1)
      continue;
    add(x.capturedStart(), QStringLiteral("::") + x.captured(2));
  }
  // std::filesystem by its name or by another one ("namespace fs =
  // std::filesystem;"); its names made usable unqualified ("using namespace
  // std::filesystem;", "using std::filesystem::remove;") count themselves.
  QStringList fsNames{QStringLiteral("filesystem")};
  static const QRegularExpression fsAlias(
      QStringLiteral("\\bnamespace\\s+(\\w+)\\s*=\\s*(?:::\\s*)?std\\s*::\\s*(?:experimental\\s*::\\s*)?filesystem\\s*;"));
  for (auto m = fsAlias.globalMatch(code); m.hasNext();) fsNames << m.next().captured(1);
  const QRegularExpression fsCall(QStringLiteral(
      "\\b(?:%1)\\s*::\\s*(remove|remove_all|rename|copy|copy_file|copy_symlink|create_directory|"
      "create_directories|create_hard_link|create_symlink|create_directory_symlink|resize_file|permissions)\\b")
                                      .arg(fsNames.join(u'|')));
  for (auto m = fsCall.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    add(x.capturedStart(), QStringLiteral("std::filesystem::") + x.captured(1));
  }
  static const QRegularExpression fsUsing(QStringLiteral("\\busing\\s+namespace\\s+(?:::\\s*)?(?:std\\s*::\\s*)?filesystem\\b"));
  for (auto m = fsUsing.globalMatch(code); m.hasNext();) add(m.next().capturedStart(), QStringLiteral("using namespace std::filesystem"));
  // Writers of files: the standard library's streams and stream buffers, Qt's
  // temporary files and folders, settings, lock files and picture writers.
  static const QRegularExpression stream(QStringLiteral(
      "\\b(ofstream|fstream|wofstream|wfstream|basic_ofstream|basic_fstream|filebuf|wfilebuf|basic_filebuf|"
      "QTemporaryFile|QTemporaryDir|QSettings|QLockFile|QImageWriter)\\b"));
  for (auto m = stream.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    add(x.capturedStart(), x.captured(1));
  }
  // fopen's mode is a text: read from the source itself.
  static const QRegularExpression fopen(QStringLiteral("(?<![\\w.>])(?:::\\s*)?(fopen|fopen64|freopen|freopen64|fdopen)\\s*\\("));
  for (auto m = fopen.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    const QString args = callArguments(source, x.capturedEnd() - 1);
    static const QRegularExpression mode(QStringLiteral("\"([^\"]*)\"\\s*$"));
    const auto modeMatch = mode.match(args);
    const QString text = modeMatch.hasMatch() ? modeMatch.captured(1) : QStringLiteral("w");
    if (text.contains(u'w') || text.contains(u'a') || text.contains(u'+'))
      add(x.capturedStart(), x.captured(1) + QStringLiteral(" for writing"));
  }
  // A picture saved to a file: save() on a picture declared as such, or made in place.
  const QSet<QString> pictures = declaredOf(declared, QStringLiteral("QImage|QPixmap|QPicture|QBitmap"));
  static const QRegularExpression saved(QStringLiteral("(\\w+)\\s*(?:\\.|->)\\s*save\\s*\\("));
  for (auto m = saved.globalMatch(code); m.hasNext();) {
    const auto x = m.next();
    if (pictures.contains(x.captured(1))) add(x.capturedStart(), QStringLiteral("QImage::save"));
  }
  static const QRegularExpression savedInPlace(
      QStringLiteral("\\b(QImage|QPixmap|QPicture|QBitmap)\\s*(?:\\([^;]*?\\)|\\{[^;]*?\\})\\s*\\.\\s*save\\s*\\("));
  for (auto m = savedInPlace.globalMatch(code); m.hasNext();) add(m.next().capturedStart(), QStringLiteral("QImage::save"));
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

QString FileCallOfSymbol(const QString& symbol) {
  static const QRegularExpression cCall(QStringLiteral(
      "^(unlink|unlinkat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|mkdir|mkdirat|rmdir|creat|creat64|"
      "truncate|truncate64|ftruncate|ftruncate64|remove|mkstemp|mkstemp64|mkostemp|mkostemp64|mkdtemp|tmpfile|"
      "tmpfile64|fopen|fopen64|freopen|freopen64|open|open64|openat|openat64|__open_2|__open64_2|__openat_2|"
      "__openat64_2)(?:@.*)?$"));
  if (const auto m = cCall.match(symbol); m.hasMatch()) return m.captured(1);
  static const QRegularExpression qtMember(QStringLiteral(
      "^(QFile|QFileDevice|QDir|QSaveFile|QImage|QPixmap|QPicture|QImageWriter)::(remove|rename|copy|link|moveToTrash|"
      "resize|mkdir|mkpath|rmdir|rmpath|removeRecursively|commit|save|write|QImageWriter)\\("));
  if (const auto m = qtMember.match(symbol); m.hasMatch()) {
    static const QSet<QString> members{
        "QFile::remove",       "QFile::rename",     "QFile::copy",          "QFile::link",      "QFile::moveToTrash",
        "QFile::resize",       "QFileDevice::resize", "QDir::remove",       "QDir::rename",     "QDir::mkdir",
        "QDir::mkpath",        "QDir::rmdir",       "QDir::rmpath",         "QDir::removeRecursively",
        "QSaveFile::commit",   "QImage::save",      "QPixmap::save",        "QPicture::save",   "QImageWriter::write",
        "QImageWriter::QImageWriter"};
    const QString form = m.captured(1) + QStringLiteral("::") + m.captured(2);
    if (members.contains(form)) return form;
  }
  // Settings and lock files write their files whatever member is used;
  // temporary files and folders are made by their constructors.
  static const QRegularExpression qtClass(
      QStringLiteral("^(QSettings|QLockFile)::|^(QTemporaryFile|QTemporaryDir)::(QTemporaryFile|QTemporaryDir)\\("));
  if (const auto m = qtClass.match(symbol); m.hasMatch()) return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
  static const QRegularExpression fsCall(QStringLiteral(
      "^std::(?:experimental::)?filesystem::(?:v1::)?(?:__cxx11::)?(remove|remove_all|rename|copy|copy_file|"
      "copy_symlink|create_directory|create_directories|create_hard_link|create_symlink|create_directory_symlink|"
      "resize_file|permissions)\\("));
  if (const auto m = fsCall.match(symbol); m.hasMatch()) return QStringLiteral("std::filesystem::") + m.captured(1);
  static const QRegularExpression stream(QStringLiteral("^std::(?:__cxx11::)?basic_(ofstream|fstream)<"));
  if (const auto m = stream.match(symbol); m.hasMatch()) return QStringLiteral("std::basic_") + m.captured(1);
  static const QRegularExpression filebufOpen(QStringLiteral("^std::(?:__cxx11::)?basic_filebuf<.*>::open\\("));
  if (filebufOpen.match(symbol).hasMatch()) return QStringLiteral("std::basic_filebuf::open");
  return QString();
}

bool ObjectMayCallFileSystem(const QString& library, const QString& objectPath) {
  return library == QLatin1String("platform") || objectPath.contains(QLatin1String("/src/core/Files"));
}
