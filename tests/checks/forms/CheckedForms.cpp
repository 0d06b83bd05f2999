// Each writing call of the file system and each XML reader that the source
// checks know, called once: the checks read this object's undefined symbols
// as they read the built program's and must report every one. Compiled for
// that alone, never linked and never run.
#include <QDir>
#include <QDomDocument>
#include <QDomImplementation>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

// The C parsers' entrances, declared here as the checks see them (by name).
extern "C" {
void* xmlReadMemory(const char*, int, const char*, const char*, int);
void* xmlCtxtReadFile(void*, const char*, const char*, int);
void* xmlReaderForMemory(const char*, int, const char*, const char*, int);
void* xmlCreatePushParserCtxt(void*, void*, const char*, int, const char*);
void* htmlCreatePushParserCtxt(void*, void*, const char*, int, const char*, int);
void* XML_ParserCreate(const char*);
}

int trvCheckedFileCalls(const char* p, const QString& q) {
  int r = 0;
  r += unlink(p) + rename(p, p) + mkdir(p, 0700) + symlink(p, p) + truncate(p, 0) + remove(p);
  r += link(p, p) + rmdir(p) + creat(p, 0600) + open(p, O_WRONLY | O_CREAT, 0600);
  if (FILE* f = fopen(p, "w")) r += fclose(f);
  if (FILE* f = fopen64(p, "a")) r += fclose(f);
  std::error_code ec;
  namespace fs = std::filesystem;
  r += int(fs::remove(p, ec)) + int(fs::remove_all(p, ec)) + int(fs::copy_file(p, p, ec));
  fs::rename(p, p, ec);
  r += int(fs::create_directory(p, ec)) + int(fs::create_directories(p, ec));
  fs::create_symlink(p, p, ec);
  std::basic_ofstream<char> out(p);
  std::filebuf buf;
  r += buf.open(p, std::ios::out) != nullptr;
  r += QFile::remove(q) + QFile::rename(q, q) + QFile::copy(q, q) + QFile::link(q, q);
  QDir dir(q);
  r += dir.remove(q) + dir.rename(q, q) + dir.mkdir(q) + dir.mkpath(q) + dir.rmdir(q) + dir.removeRecursively();
  r += QImage().save(q);
  QSettings settings(q, QSettings::IniFormat);
  settings.setValue(q, q);
  QLockFile lock(q);
  r += lock.tryLock();
  QTemporaryFile temp;
  QTemporaryDir tempDir;
  QSaveFile save(q);
  r += save.commit();
  return r;
}

int trvCheckedXmlReaders(const char* p, const QString& q) {
  int r = 0;
  r += xmlReadMemory(p, 1, p, p, 0) != nullptr;
  r += xmlCtxtReadFile(nullptr, p, p, 0) != nullptr;
  r += xmlReaderForMemory(p, 1, p, p, 0) != nullptr;
  r += xmlCreatePushParserCtxt(nullptr, nullptr, p, 1, p) != nullptr;
  r += htmlCreatePushParserCtxt(nullptr, nullptr, p, 1, p, 0) != nullptr;
  r += XML_ParserCreate(p) != nullptr;
  QXmlStreamReader reader(q);
  r += reader.atEnd();
  QDomDocument document = QDomImplementation().createDocument(q, q, QDomDocumentType());
  r += bool(document.setContent(q));
  return r;
}
