#pragma once
// Shared set-up of the collection import tests: a new collection database,
// a recording progress window and main window, scripted prompts, and small
// builders of collection files in the 2.x and 3.x forms.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "core/Progress.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "import/ImportExport.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

// Records the steps of the progress window; can close it (ProgressAborted)
// when the step of the abortAtProfile-th written profile is added.
class RecordingProgress : public ProgressReporter {
 public:
  QStringList steps;     // AddInfo texts and "Finished!"
  QStringList keys;      // the keys of the steps that name a profile written
  QStringList subSteps;  // AddSubInfo texts
  QString label;
  int max = -1;
  int abortAtProfile = 0;
  bool closed = false;
  std::function<void(const QString& text)> onAddInfo;  // called with every AddInfo
  void AddInfo(const QString& text, const QString& key) override {
    steps << text;
    if (!key.isEmpty()) keys << key;
    if (onAddInfo) onAddInfo(text);
    if (!key.isEmpty() && ++profiles_ == abortAtProfile) ProgressAborted = true;
  }
  void AddSubInfo(const QString& text) override {
    subSteps << text;
    if (abortAtSub > 0 && ++subs_ == abortAtSub) ProgressAborted = true;
  }
  void SetMax(int m) override { max = m; }
  void SetLabel(const QString& t) override { label = t; }
  void UnloadForm() override { steps << QStringLiteral("Finished!"); }
  void Close() override { closed = true; }
  int abortAtSub = 0;

 private:
  int profiles_ = 0;
  int subs_ = 0;
};

class RecordingMainWindow : public NullMainWindow {
 public:
  bool enabled = true;
  int disabledCount = 0;
  int movieNames = 0;
  int changeMode = 0;
  void SetEnabled(bool e) override {
    enabled = e;
    if (!e) ++disabledCount;
  }
  void GetMovieNames() override { ++movieNames; }
  void ChangeMode(bool) override { ++changeMode; }
};

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentDatabase = Database::create(user.file("test.mdb"));
    CreateSchema(*CurrentDatabase);
    LoadCrewMapping();
    IsProfiler3Database = false;
    ProgressAborted = false;
    ShowMoreProgressDetails = false;
    RemoveBirthYears = false;
    DecimalSeparator = QStringLiteral(".");
    setProgress(&progressRec);
    setMainWindow(&mainRec);
    setPrompts(&prompts);
  }
  void TearDown() override {
    setPrompts(nullptr);
    setMainWindow(nullptr);
    setProgress(nullptr);
    CurrentDatabase.reset();
    ProgressAborted = false;
  }

  Database& db() { return *CurrentDatabase; }
  QString q(const QString& sql, const DbParams& p = {}) { return db().scalar(sql, p).toString(); }
  qlonglong n(const QString& sql, const DbParams& p = {}) { return db().scalar(sql, p, 0).toLongLong(); }
  QStringList column(const QString& sql, const DbParams& p = {}) {
    QStringList out;
    for (Recordset rs = db().openRecordset(sql, p); !rs.eof(); rs.moveNext()) out << rs.value(0).toString();
    return out;
  }

  // Writes a collection file; text is encoded as windows-1252 unless utf8.
  QString writeCollection(const QString& name, const QString& dvds, const QString& encoding = "windows-1252") {
    const QString text = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\r\n<!--DVD Profiler Collection Export-->\r\n"
                         "<Collection>\r\n" + dvds + "</Collection>\r\n";
    QByteArray bytes;
    if (encoding.toLower() == "utf-8") {
      bytes = text.toUtf8();
    } else {
      for (QChar c : text) bytes.append(c == QChar(0x20AC) ? char(0x80) : c == QChar(0x201C) ? char(0x93)
                                        : c == QChar(0x201D) ? char(0x94) : char(c.unicode() & 0xFF));
    }
    const QString path = user.file(name);
    writeBytes(path, bytes);
    return path;
  }

  // Answers every question with its default and imports.
  bool import(const QString& path) { return ImportProfilerData(path); }

  TempUserData user;
  RecordingProgress progressRec;
  RecordingMainWindow mainRec;
  ScriptedPrompts prompts;
};

// A new collection db holding what importing files one after the other
// gives (with the questions and windows of the test that calls it). The
// profiles' digests, taken of each title's text as its file has it, are
// cleared, and the events' IDs, drawn at random, are numbered in the order
// of their values.
inline std::unique_ptr<Database> ImportedCollection(const QString& db, const QStringList& files) {
  CurrentDatabase = Database::create(db);
  CreateSchema(*CurrentDatabase);
  IsProfiler3Database = false;
  for (const QString& file : files) EXPECT_TRUE(ImportProfilerData(file)) << file.toStdString();
  CurrentDatabase->executeChecked(QStringLiteral("UPDATE Profiles SET MD5 = NULL"));
  CurrentDatabase->executeChecked(QStringLiteral(
      "UPDATE Events SET EventID = -(SELECT n FROM (SELECT rowid AS r, ROW_NUMBER() OVER (ORDER BY ProfileID, "
      "EventTimeStamp, EventType, UserID, Comment) AS n FROM Events) WHERE r = Events.rowid)"));
  return std::move(CurrentDatabase);
}

// A 3.x "DVD" element (it has "MediaTypes").
inline QString Dvd3(const QString& id, const QString& title, const QString& body = QString(),
                    const QString& upc = "012236115007") {
  return "  <DVD>\r\n    <ID>" + id + "</ID>\r\n    <MediaTypes><DVD>True</DVD><HDDVD>False</HDDVD><BluRay>False</BluRay>"
         "</MediaTypes>\r\n    <UPC>" + upc + "</UPC>\r\n    <Title>" + title + "</Title>\r\n" + body + "  </DVD>\r\n";
}

// A 2.x "DVD" element (no "MediaTypes").
inline QString Dvd2(const QString& id, const QString& title, const QString& body = QString(),
                    const QString& upc = "012236115007") {
  return "  <DVD>\r\n    <ID>" + id + "</ID>\r\n    <UPC>" + upc + "</UPC>\r\n    <Title>" + title + "</Title>\r\n" +
         body + "  </DVD>\r\n";
}

// The forms in which a collection file may name its elements within
// namespaces, each made from a plain file's text (its titles from "\n  <DVD>"
// to "\n  </DVD>"): a reader sees the same collection in each.
struct NamespaceForm {
  const char* what;
  std::function<QString(QString)> make;
};
inline const std::vector<NamespaceForm>& NamespaceForms() {
  static const QString kName = QStringLiteral("urn:example:collection");
  // Every start and end tag named with prefix (not the declaration, comments or instructions).
  static const auto prefixed = [](QString text, const QString& prefix) {
    static const QRegularExpression tag("<(/?)(?=[A-Za-z_])");
    return text.replace(tag, "<\\1" + prefix + ":");
  };
  // Each title changed by change(title, its number from 0).
  static const auto eachTitle = [](QString text, const std::function<QString(QString, int)>& change) {
    static const QRegularExpression title("\\n  <DVD>.*?\\n  </DVD>", QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype from = 0;
    int n = 0;
    for (auto it = title.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      out += text.mid(from, m.capturedStart() - from) + change(m.captured(), n++);
      from = m.capturedEnd();
    }
    return out + text.mid(from);
  };
  static const std::vector<NamespaceForm> forms = {
      {"plain", [](QString t) { return t; }},
      {"a default namespace on the root",
       [](QString t) { return t.replace("<Collection>", "<Collection xmlns=\"" + kName + "\">"); }},
      {"every element prefixed, the prefix declared on the root",
       [](QString t) {
         return prefixed(t, "dp").replace("<dp:Collection>", "<dp:Collection xmlns:dp=\"" + kName + "\">");
       }},
      {"every element prefixed, the prefix declared on each title",
       [](QString t) {
         return eachTitle(t, [](QString dvd, int) {
           dvd = prefixed(dvd, "dp");
           return dvd.replace("\n  <dp:DVD>", "\n  <dp:DVD xmlns:dp=\"" + kName + "\">");
         });
       }},
      {"mixed: titles in the root's default namespace, prefixed as the root declares, and declaring a prefix of "
       "their own",
       [](QString t) {
         t = eachTitle(t, [](QString dvd, int n) {
           if (n % 3 == 1) return prefixed(dvd, "dp");
           if (n % 3 == 2) return prefixed(dvd, "q").replace("\n  <q:DVD>", "\n  <q:DVD xmlns:q=\"" + kName + "\">");
           return dvd;
         });
         return t.replace("<Collection>", "<dp:Collection xmlns=\"" + kName + "\" xmlns:dp=\"" + kName + "\">")
             .replace("</Collection>", "</dp:Collection>");
       }},
  };
  return forms;
}

// A collection file's text (declared windows-1252) in another encoding, with
// the declaration naming it: "windows-1252", "UTF-8", "UTF-16" (little endian,
// with its mark), "UTF-16BE" (without), "UTF-32" (with its mark).
inline QByteArray EncodedCollection(QString text, const QString& encoding) {
  if (encoding == QLatin1String("windows-1252")) {
    QByteArray bytes;
    for (QChar c : text)
      bytes.append(c == QChar(0x20AC) ? char(0x80) : c == QChar(0x2013) ? char(0x96) : char(c.unicode() & 0xFF));
    return bytes;
  }
  text.replace("encoding=\"windows-1252\"", "encoding=\"" + encoding + "\"");
  const bool mark = encoding != QLatin1String("UTF-16BE");
  const QStringConverter::Encoding e = encoding == QLatin1String("UTF-8")    ? QStringConverter::Utf8
                                       : encoding == QLatin1String("UTF-16") ? QStringConverter::Utf16LE
                                       : encoding == QLatin1String("UTF-32") ? QStringConverter::Utf32LE
                                                                             : QStringConverter::Utf16BE;
  QStringEncoder encoder(e, mark && e != QStringConverter::Utf8 ? QStringConverter::Flag::WriteBom
                                                                : QStringConverter::Flag::Default);
  return encoder.encode(text);
}
