#pragma once
// A private user data folder with its headshot folder, an open in-memory
// collection, scripted prompts and a headshot pool on an in-process HTTP
// server, for the headshot tests.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QMap>
#include <QDir>
#include <QFile>
#include <QImage>
#include <unistd.h>

#include "core/Globals.h"
#include "database/Schema.h"
#include "display/Headshots.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

// A small picture in the given format ("JPG", "PNG"), its pixels coloured by seed.
inline QByteArray pictureBytes(int seed = 1, const char* format = "JPG", int w = 8, int h = 6) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(seed * 40 % 256, seed * 90 % 256, seed * 10 % 256));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Every file of a folder, hidden ones included, with the MD5 of its bytes:
// two snapshots are equal only when no file was added, removed or changed.
// The digests are text, so a failing comparison prints them readably.
inline QMap<QString, QString> folderSnapshot(const QString& folder) {
  QMap<QString, QString> out;
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    QFile f(dir.filePath(name));
    out.insert(name, f.open(QIODevice::ReadOnly)
                         ? QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex())
                         : QStringLiteral("unreadable"));
  }
  return out;
}

struct HeadshotTest : ::testing::Test {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  TestHttpServer server;
  QString folder;  // the headshot folder, ending with "/"

  void SetUp() override {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    folder = user.path() + "Headshots/";
    QDir().mkpath(folder);
    HeadshotFolder = folder;
    URLHeadshots = server.url("/pool/");
    AlternateHeadshotIndex = 0;
    CurrentHeadshotFile.clear();
    ProgressAborted = false;
  }
  void TearDown() override {
    CurrentDatabase.reset();
    HeadshotFolder.clear();
    URLHeadshots.clear();
    AlternateHeadshotIndex = 0;
    CurrentHeadshotFile.clear();
  }
  void alias(const QString& aliasName, const QString& common, int year = 0) {
    CurrentDatabase->executeChecked("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, ?, ?)",
                                    {aliasName, common, year});
  }
  // Writes a headshot file (a picture coloured by seed) into the headshot folder.
  QString put(const QString& name, int seed = 1) {
    writeBytes(folder + name, pictureBytes(seed));
    return folder + name;
  }
  QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
  QStringList messages() const {
    QStringList out;
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message) out << r.text;
    return out;
  }
  QStringList paths() const {
    QStringList out;
    for (const QByteArray& p : server.requestedPaths()) out << QString::fromUtf8(p);
    return out;
  }
};
