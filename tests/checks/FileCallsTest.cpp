// Every write, rename, copy, link and removal of a file or folder, and every
// open for writing, goes through core's file module; the check finds each
// form of such a call elsewhere, and none is left in src/.
#include <gtest/gtest.h>

#include <QSet>

#include "checks/BuiltSymbols.h"
#include "checks/FileCalls.h"
#include "support/TestSupport.h"

// Holds the program to one place for changing files by reading it twice, once as source text and
// once as the symbols of its built objects. Each reader is first tried on known input, since one
// that found nothing would let the real scans pass: FileCallsIn on snippets, FileCallOfSymbol on
// symbol names. The permissions, by source path and by object path, are tested apart from the
// readers. Then src and the built objects are scanned, and both must give an empty list. The
// object list named forms is the built reading's positive sample, so one test requires it and
// another takes it out.
TEST(FileCalls, EachFormIsFoundAndOtherCallsAreNot) {
  // One snippet with the labels expected for it. An empty list means that the check must stay
  // silent, which is how the table guards against false alarms.
  struct Case {
    // Snippets are read as text and not compiled, so undeclared names such as path, x or grab do
    // no harm.
    const char* source;
    QStringList forms;  // what the check finds, in order
  };
  // The expected text is the check's label, which need not repeat the class in the snippet: rename
  // on a declared QDir variable is listed as QFile::rename, and save on a QPixmap as QImage::save.
  // Changing a label therefore means changing its rows here. A mode that cannot be read from the
  // snippet counts as writing, as in fopen(p, mode), while a variable seen to hold only
  // QIODevice::ReadOnly does not. Rows with equal member names on other classes, such as
  // list.remove(0), keep the check from matching on the name alone.
  const Case cases[] = {
      {"QFile::remove(path);", {"QFile::remove"}},
      {"if (!QFile::rename(a, b)) return;", {"QFile::rename"}},
      {"QFile::copy(a, b);", {"QFile::copy"}},
      {"QFile::link(a, b);", {"QFile::link"}},
      {"QFile::moveToTrash(a);", {"QFile::moveToTrash"}},
      {"QFile f(path);\nf.remove();", {"QFile::remove"}},
      {"QSaveFile* out = x;\nout->rename(b);", {"QFile::rename"}},
      {"QFile(path).remove();", {"QFile::remove"}},
      {"QDir(folder).remove(name);", {"QDir::remove"}},
      {"QDir dir(folder);\ndir.rename(a, b);", {"QFile::rename"}},
      {"QDir().mkpath(folder);", {"QDir::mkpath"}},
      {"dir.mkdir(name);", {"QDir::mkdir"}},
      {"QDir(x).rmdir(y);", {"QDir::rmdir"}},
      {"QDir(x).removeRecursively();", {"QDir::removeRecursively"}},
      {"QFile f(p);\nf.open(QIODevice::WriteOnly);", {"open for writing"}},
      {"log.open(QIODevice::WriteOnly | QIODevice::Append);", {"open for writing"}},
      {"f.open(QIODevice::ReadWrite);", {"open for writing"}},
      {"f.open(QFile::NewOnly);", {"open for writing"}},
      {"const int fd = ::open(p, O_WRONLY | O_CREAT, 0600);", {"::open for writing"}},
      {"::unlink(p);", {"::unlink"}},
      {"::rename(a, b);", {"::rename"}},
      {"std::rename(a, b);", {"::rename"}},
      {"::link(a, b);\n::symlink(a, b);", {"::link", "::symlink"}},
      {"::mkdir(p, 0700);\n::rmdir(p);", {"::mkdir", "::rmdir"}},
      {"std::filesystem::rename(a, b, ec);", {"std::filesystem::rename"}},
      {"std::filesystem::remove_all(p);", {"std::filesystem::remove_all"}},
      {"std::filesystem::copy_file(a, b);", {"std::filesystem::copy_file"}},
      {"std::ofstream out(p);", {"ofstream"}},
      {"FILE* f = fopen(p, \"wb\");", {"fopen for writing"}},
      {"FILE* f = fopen(p, \"a\");", {"fopen for writing"}},
      {"QTemporaryFile t(pattern);", {"QTemporaryFile"}},
      {"QTemporaryDir d(pattern);", {"QTemporaryDir"}},
      // Plain POSIX and C names, without "::".
      {"if (unlink(p) != 0) return;", {"::unlink"}},
      {"return rename(a, b) == 0;", {"::rename"}},
      {"ok = !mkdir(p, 0700);\nsymlink(a, b);\ntruncate(p, 0);", {"::mkdir", "::symlink", "::truncate"}},
      {"remove(path);\nstd::remove(path);", {"::remove", "::remove"}},
      {"ok = ok && unlink(p) == 0;\nif (n > rename(a, b)) {}", {"::unlink", "::rename"}},
      // std::filesystem under another name or made usable unqualified.
      {"namespace fs = std::filesystem;\nfs::remove(p);\nfs::create_directories(q);",
       {"std::filesystem::remove", "std::filesystem::create_directories"}},
      {"namespace stdfs = ::std::filesystem;\nstdfs::rename(a, b, ec);", {"std::filesystem::rename"}},
      {"using namespace std::filesystem;\nremove_all(p);", {"using namespace std::filesystem"}},
      // A mode held in a variable before the open.
      {"const auto mode = QIODevice::WriteOnly | QIODevice::Truncate;\nQFile f(p);\nf.open(mode);", {"open for writing"}},
      {"int flags = O_RDONLY;\nflags |= O_CREAT;\nconst int fd = ::open(p, flags, 0600);", {"::open for writing"}},
      // Folders made in place by their static makers or in braces.
      {"QDir::home().remove(name);", {"QDir::remove"}},
      {"QDir{p}.remove(name);", {"QDir::remove"}},
      {"QDir::current().rename(a, b);", {"QDir::rename"}},
      // The standard library's writers by their template and buffer names.
      {"std::basic_ofstream<char> out(p);", {"basic_ofstream"}},
      {"std::filebuf buf;\nbuf.open(p, std::ios::out);", {"filebuf"}},
      {"FILE* f = fopen64(p, \"w\");", {"fopen64 for writing"}},
      {"FILE* f = fopen(p, mode);", {"fopen for writing"}},
      // Pictures, settings and lock files write files of their own.
      {"QImage image(size, format);\nimage.save(p);", {"QImage::save"}},
      {"QPixmap* shot = grab();\nshot->save(p, \"PNG\");", {"QImage::save"}},
      {"QImage(p).save(q);", {"QImage::save"}},
      {"QSettings settings(p, QSettings::IniFormat);\nsettings.setValue(k, v);", {"QSettings", "QSettings"}},
      {"QLockFile lock(p);\nlock.tryLock();", {"QLockFile"}},
      {"QImageWriter writer(p);", {"QImageWriter"}},
      // Not writing files: reading, buffers in memory, other classes' members
      // of the same names, comments and texts.
      {"QFile f(p);\nf.open(QIODevice::ReadOnly);", {}},
      {"QBuffer buffer;\nbuffer.open(QIODevice::WriteOnly);", {}},
      {"QBuffer buffer_;\nvoid g() { buffer_.open(QIODevice::WriteOnly); }", {}},
      {"const int fd = ::open(p, O_RDONLY | O_CLOEXEC);", {}},
      {"FILE* f = fopen(p, \"rb\");", {}},
      {"QString s;\ns.remove(QLatin1Char('x'));\nlist.remove(0);\nimage.copy(rect);", {}},
      {"// QFile::remove(path);\n/* ::unlink(p); */", {}},
      {"const char* t = \"QFile::remove(p) and ::unlink(p)\";", {}},
      {"DeleteFile(path);\nReplaceFileBytes(path, bytes, LinkAtTarget::Replace);", {}},
      {"tx.commit();\nstd::remove(v.begin(), v.end(), 0);", {}},
      // Declarations and members of the plain names, other pictures' saves,
      // a mode that reads held in a variable.
      {"bool rename(const QString& to);\nint unlink(Node* n);\nstd::optional<int> link(int a);", {}},
      {"list.remove(x);\nnode->rename(a);\nitem . link(b);\nMine::truncate(n);", {}},
      {"painter->save();\nQPainter p2(this);\np2.save();", {}},
      {"const auto mode = QIODevice::ReadOnly;\nf.open(mode);", {}},
      {"const auto rename = [](const QString& a, const QString& b) { return MoveFile(a, b); };\nrename(x, y);", {}},
      {"auto it = std::remove_if(v.begin(), v.end(), pred);\nv.erase(remove(v.begin(), v.end(), 0), v.end());", {}},
  };
  for (const Case& k : cases) {
    // Adds the snippet to a failure's message; without it all rows would fail at the same line
    // with nothing to tell them apart.
    SCOPED_TRACE(k.source);
    QStringList forms;
    // Only the labels are compared in this loop; the line number of a call has its own check
    // further down.
    for (const FileCall& call : FileCallsIn(QString::fromUtf8(k.source))) forms << call.form;
    // The lists must agree in order and in repeats, not merely as sets. A plain remove(path)
    // followed by std::remove(path) has to give ::remove twice, and a QSettings that is made and
    // then written to gives QSettings twice.
    EXPECT_EQ(forms, k.forms);
  }
  // Lines count from 1.
  const QList<FileCall> calls = FileCallsIn("int a;\n\n  QFile::remove(p);\n");
  // Stops the test here when the count is wrong, because first() on an empty list is not allowed.
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls.first().line, 3);
}

// Paths are given relative to src, with forward slashes. In core the folder alone is not enough:
// Files.cpp and FilesReplace.cpp may make the calls, but Trace.cpp beside them may not.
TEST(FileCalls, OnlyTheFileModuleAndThePlatformLayerMayCallThem) {
  EXPECT_TRUE(MayCallFileSystem("core/Files.cpp"));
  EXPECT_TRUE(MayCallFileSystem("core/FilesReplace.cpp"));
  EXPECT_TRUE(MayCallFileSystem("platform/SafeFile.cpp"));
  EXPECT_FALSE(MayCallFileSystem("core/Trace.cpp"));
  EXPECT_FALSE(MayCallFileSystem("htmlexport/HTMLExportSite.cpp"));
}

TEST(FileCalls, NoSourceOutsideTheFileModuleWritesRenamesCopiesLinksOrRemovesFiles) {
  // Keyed by source file, with the calls found in it as the value.
  const QMap<QString, QList<FileCall>> found = FileCallsOutsideFileModule(sourcePath("src"));
  QStringList lines;
  // A QMap is walked in key order, so the report is grouped by file and comes out the same on each
  // run. Each entry reads as file:line: form.
  for (auto it = found.begin(); it != found.end(); ++it)
    for (const FileCall& call : it.value()) lines << it.key() + ":" + QString::number(call.line) + ": " + call.form;
  // The whole list is printed on failure, so that all offending places can be mended after a
  // single run.
  EXPECT_TRUE(lines.isEmpty()) << lines.join("\n").toStdString();
}

// The built code by its undefined symbols: each symbol that writes,
// renames, copies, links or removes files is named by its form, whatever
// the source called it; reads and other members of the same classes are not.
TEST(FileCalls, EachWritingSymbolIsNamedAndOthersAreNot) {
  // Pairs a symbol, with its parameters where it is a C++ one, with its expected label; an empty
  // label means that the symbol must not be reported. A symbol does not show the arguments of a
  // call, so plain open is named whatever its flags, unlike in the source reading, where O_RDONLY
  // is let through. The rows unlinked and OpenSaveFile(QSaveFile&, ...) show that a name must
  // match as a whole and that a class met only among the parameters does not count.
  const std::pair<const char*, const char*> symbols[] = {
      {"unlink", "unlink"},
      {"rename", "rename"},
      {"mkdir", "mkdir"},
      {"symlink", "symlink"},
      {"truncate64", "truncate64"},
      {"remove", "remove"},
      {"fopen64", "fopen64"},
      {"open", "open"},
      {"QFile::remove(QString const&)", "QFile::remove"},
      {"QFile::rename(QString const&)", "QFile::rename"},
      {"QFile::copy(QString const&, QString const&)", "QFile::copy"},
      {"QFile::link(QString const&, QString const&)", "QFile::link"},
      {"QDir::remove(QString const&)", "QDir::remove"},
      {"QDir::mkpath(QString const&) const", "QDir::mkpath"},
      {"QDir::removeRecursively()", "QDir::removeRecursively"},
      {"QSaveFile::commit()", "QSaveFile::commit"},
      {"QImage::save(QString const&, char const*, int) const", "QImage::save"},
      {"QPixmap::save(QIODevice*, char const*, int) const", "QPixmap::save"},
      {"QImageWriter::write(QImage const&)", "QImageWriter::write"},
      {"QSettings::QSettings(QString const&, QSettings::Format, QObject*)", "QSettings"},
      {"QSettings::setValue(QAnyStringView, QVariant const&)", "QSettings"},
      {"QLockFile::tryLock(int)", "QLockFile"},
      {"QTemporaryFile::QTemporaryFile()", "QTemporaryFile"},
      {"QTemporaryDir::QTemporaryDir(QString const&)", "QTemporaryDir"},
      {"std::filesystem::remove(std::filesystem::__cxx11::path const&, std::error_code&)", "std::filesystem::remove"},
      {"std::filesystem::create_directories(std::filesystem::__cxx11::path const&)",
       "std::filesystem::create_directories"},
      {"std::basic_ofstream<char, std::char_traits<char> >::basic_ofstream(char const*, std::_Ios_Openmode)",
       "std::basic_ofstream"},
      {"std::basic_filebuf<char, std::char_traits<char> >::open(char const*, std::_Ios_Openmode)",
       "std::basic_filebuf::open"},
      // Reads, other members of the same classes, and other classes.
      {"QFile::open(QFlags<QIODeviceBase::OpenModeFlag>)", ""},
      {"QFile::exists(QString const&)", ""},
      {"QFile::QFile(QString const&)", ""},
      {"QDir::entryList(QFlags<QDir::Filter>, QFlags<QDir::SortFlag>) const", ""},
      {"QSaveFile::QSaveFile(QObject*)", ""},
      {"QImage::load(QString const&, char const*)", ""},
      {"QPainter::save()", ""},
      {"QString::remove(qsizetype, qsizetype)", ""},
      {"std::filesystem::status(std::filesystem::__cxx11::path const&)", ""},
      {"unlinked", ""},
      {"OpenSaveFile(QSaveFile&, QString const&, QString*)", ""},
  };
  for (const auto& [symbol, form] : symbols) EXPECT_EQ(FileCallOfSymbol(symbol), form) << symbol;
  // For platform even a unity object, which joins several sources, is allowed, so the permission
  // covers the library as a whole.
  EXPECT_TRUE(ObjectMayCallFileSystem("platform", "/b/CMakeFiles/trv_platform.dir/Unity/unity_0_cxx.cxx.o"));
  // In core the permission hangs on the object's own file name, so the file module's sources have
  // to be compiled as objects of their own.
  EXPECT_TRUE(ObjectMayCallFileSystem("core", "/b/CMakeFiles/trv_core.dir/src/core/FilesReplace.cpp.o"));
  // A unity object of core is refused. A file module source moved into one would lose its
  // permission, and its calls would be reported.
  EXPECT_FALSE(ObjectMayCallFileSystem("core", "/b/CMakeFiles/trv_core.dir/Unity/unity_0_cxx.cxx.o"));
}

// The checks' own object calls each form once: read as the built code is
// read, every one is reported.
TEST(FileCalls, TheBuiltFormsObjectIsReportedForEachForm) {
  QString error;
  const QMap<QString, QStringList> built = BuiltObjects(&error);
  // Must come before the scan: without this entry value("forms") would be an empty list, and each
  // form below would be reported as missing instead of the one real cause.
  ASSERT_TRUE(built.contains("forms")) << error.toStdString();
  // Only the forms objects are passed in, and the permission given here refuses each object, so no
  // call can be excused and left out of the result.
  const QStringList found =
      CallsInBuiltCode({{"forms", built.value("forms")}}, [](const QString&, const QString&) { return false; },
                       FileCallOfSymbol);
  // A set, since the test asks whether a form was reported at all, not how often or in what order.
  QSet<QString> forms;
  for (const QString& line : found) {
    // The label is cut out by position below, which needs the closing parenthesis to be the last
    // character.
    ASSERT_TRUE(line.endsWith(u')')) << line.toStdString();
    // Takes the text between the last opening parenthesis and the end, then drops the closing one:
    // a line ending in "(QDir::mkpath)" gives QDir::mkpath. Searching from the end keeps
    // parentheses earlier in the line from mattering.
    forms << line.mid(line.lastIndexOf(u'(') + 1).chopped(1);
  }
  // Each listed form must be present, but further ones do not fail the test. A form added to the
  // reader is covered here only once it is added to this list and called in the forms object.
  for (const char* form :
       {"unlink", "rename", "mkdir", "symlink", "truncate", "remove", "link", "rmdir", "creat", "open", "fopen",
        "fopen64", "std::filesystem::remove", "std::filesystem::remove_all", "std::filesystem::copy_file",
        "std::filesystem::rename", "std::filesystem::create_directory", "std::filesystem::create_directories",
        "std::filesystem::create_symlink", "std::basic_ofstream", "std::basic_filebuf::open", "QFile::remove", "QFile::rename", "QFile::copy",
        "QFile::link", "QDir::remove", "QDir::rename", "QDir::mkdir", "QDir::mkpath", "QDir::rmdir",
        "QDir::removeRecursively", "QImage::save", "QSettings", "QLockFile", "QTemporaryFile", "QTemporaryDir",
        "QSaveFile::commit"})
    EXPECT_TRUE(forms.contains(form)) << form << "\n" << found.join("\n").toStdString();
}

// No library of the program (nor the program itself) calls them outside
// the file module and the platform layer, in whatever spelling.
TEST(FileCalls, NoBuiltCodeOutsideTheFileModuleWritesRenamesCopiesLinksOrRemovesFiles) {
  QString error;
  // Not const, because the sample entry is removed below.
  QMap<QString, QStringList> built = BuiltObjects(&error);
  // An empty map would make the scan find nothing and pass, so it is a failure, shown with the
  // reason from BuiltObjects.
  ASSERT_FALSE(built.isEmpty()) << error.toStdString();
  // These objects make the forbidden calls on purpose and would otherwise be reported.
  built.remove("forms");
  // Guards against a partial map: a library that was not read has no findings and would look the
  // same as one that keeps the rule.
  ASSERT_TRUE(built.contains("core") && built.contains("headshots") && built.contains("app"));
  // The same scan as for the sample, but with the real permission, so an empty result rests on a
  // reader shown to report the forms.
  const QStringList found = CallsInBuiltCode(built, ObjectMayCallFileSystem, FileCallOfSymbol);
  EXPECT_TRUE(found.isEmpty()) << "Write, rename, copy, link and remove files through core/Files.h:\n"
                               << found.join("\n").toStdString();
}
