// Every write, rename, copy, link and removal of a file or folder, and every
// open for writing, goes through core's file module; the check finds each
// form of such a call elsewhere, and none is left in src/.
#include <gtest/gtest.h>

#include "checks/FileCalls.h"
#include "support/TestSupport.h"

TEST(FileCalls, EachFormIsFoundAndOtherCallsAreNot) {
  struct Case {
    const char* source;
    QStringList forms;  // what the check finds, in order
  };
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
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.source);
    QStringList forms;
    for (const FileCall& call : FileCallsIn(QString::fromUtf8(k.source))) forms << call.form;
    EXPECT_EQ(forms, k.forms);
  }
  // Lines count from 1.
  const QList<FileCall> calls = FileCallsIn("int a;\n\n  QFile::remove(p);\n");
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls.first().line, 3);
}

TEST(FileCalls, OnlyTheFileModuleAndThePlatformLayerMayCallThem) {
  EXPECT_TRUE(MayCallFileSystem("core/Files.cpp"));
  EXPECT_TRUE(MayCallFileSystem("core/FilesReplace.cpp"));
  EXPECT_TRUE(MayCallFileSystem("platform/SafeFile.cpp"));
  EXPECT_FALSE(MayCallFileSystem("core/Trace.cpp"));
  EXPECT_FALSE(MayCallFileSystem("htmlexport/HTMLExportSite.cpp"));
}

TEST(FileCalls, NoSourceOutsideTheFileModuleWritesRenamesCopiesLinksOrRemovesFiles) {
  const QMap<QString, QList<FileCall>> found = FileCallsOutsideFileModule(sourcePath("src"));
  QStringList lines;
  for (auto it = found.begin(); it != found.end(); ++it)
    for (const FileCall& call : it.value()) lines << it.key() + ":" + QString::number(call.line) + ": " + call.form;
  EXPECT_TRUE(lines.isEmpty()) << lines.join("\n").toStdString();
}
