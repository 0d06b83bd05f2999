#pragma once
// An open collection as CurrentDatabase, scripted prompts and a private user
// data folder for the side-file tests.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "DumpFixture.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/Progress.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

struct ExchangeTest : ::testing::Test {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};

  void SetUp() override { CurrentDatabase = newCollection(); }
  void TearDown() override {
    CurrentDatabase.reset();
    ProgressAborted = false;
  }
  Database& db() { return *CurrentDatabase; }
  QString file(const QString& name) { return user.file(name); }
  qlonglong count(const QString& sql, const DbParams& params = {}) {
    return db().scalar(sql, params, 0).toLongLong();
  }
  void sql(const QString& s, const DbParams& params = {}) { db().executeChecked(s, params); }
  // The texts of the message boxes asked so far.
  QStringList messages() const {
    QStringList out;
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message) out << r.text;
    return out;
  }
  // Packs source into archive with the real 7-Zip program.
  static bool pack(const QString& source, const QString& archive) {
    QProcess p;
    p.start(SevenZipProgram(), {"a", "-y", "--", archive, source});
    p.waitForFinished();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  // The names of the files in an archive.
  static QString listArchive(const QString& archive) {
    QProcess p;
    p.start(SevenZipProgram(), {"l", "-slt", "--", archive});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
  }
};

#define SKIP_WITHOUT_7ZA() \
  if (SevenZipProgram().isEmpty()) GTEST_SKIP() << "7za is not installed"

// Records what an import reports to the progress window; closes it (sets
// ProgressAborted) at the n-th sub-step when closeAt is set.
struct RecordingProgress : ProgressReporter {
  QStringList infos, subInfos, captions;
  int closeAt = 0;
  RecordingProgress() { setProgress(this); }
  ~RecordingProgress() override { setProgress(nullptr); }
  void AddInfo(const QString& t, const QString&) override { infos << t; }
  void AddSubInfo(const QString& t) override {
    subInfos << t;
    if (closeAt && subInfos.size() == closeAt) ProgressAborted = true;
  }
  void SetCaption(const QString& c) override { captions << c; }
};
