#pragma once
// An open collection as CurrentDatabase, scripted prompts, a recording main
// window and a recording progress window for the people tests.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "core/Progress.h"
#include "database/AwardTree.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

struct RecordingMainWindow : NullMainWindow {
  QStringList calls;
  // Replaced by each copy, while calls grows, so it shows the rows of the latest copy.
  QList<QStringList> copiedRows;
  RecordingMainWindow() { setMainWindow(this); }
  ~RecordingMainWindow() override { setMainWindow(nullptr); }
  void CopyRecordsetToClipboard(const QStringList& columns, const QList<QStringList>& rows) override {
    calls << "Copy " + columns.join(",");
    copiedRows = rows;
  }
  void CopyRecordsetXMLToClipboard(const QStringList& columns, const QList<QStringList>& rows,
                                   const QString& root) override {
    calls << "CopyXML " + root + " " + columns.join(",");
    copiedRows = rows;
  }
  void SetEnabled(bool enabled) override { calls << QString("SetEnabled %1").arg(enabled); }
  void AddAlias(const QString& name, int birthYear) override {
    calls << "AddAlias " + name + "|" + QString::number(birthYear);
  }
};

// Records the progress window; closes it (ProgressAborted) at the n-th Pump.
struct PeopleProgress : ProgressReporter {
  QStringList events;
  // Zero means the window is never closed by the script.
  int closeAtPump = 0;
  int pumps = 0;
  PeopleProgress() { setProgress(this); }
  ~PeopleProgress() override { setProgress(nullptr); }
  void Show(const QString& c, bool) override { events << "Show " + c; }
  void SetLabel(const QString& t) override { events << "Label " + t; }
  void Close() override { events << "Close"; }
  void UnloadForm() override { events << "Unload"; }
  void Pump() override {
    // Pumps are counted only while closeAtPump is set, so runs before that do not shift the count.
    // With 2, the second pump sets the flag.
    if (closeAtPump && ++pumps == closeAtPump) ProgressAborted = true;
  }
};

struct PeopleTest : ::testing::Test {
  TempUserData user;
  ScriptedPrompts prompts;
  // Declared after prompts because it refers to them, and therefore destroyed before them.
  ScriptedPrompts::Scope scope{prompts};
  RecordingMainWindow window;

  void SetUp() override {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    // The kept rows are global and would otherwise carry over from a test that ran earlier.
    AwardsRecordset.clear();
  }
  void TearDown() override {
    CurrentDatabase.reset();
    // PeopleProgress may have left the flag set, which would look like a closed window to the next
    // test.
    ProgressAborted = false;
    AwardsRecordset.clear();
  }
  Database& db() { return *CurrentDatabase; }
  void sql(const QString& s, const DbParams& p = {}) { db().executeChecked(s, p); }
  QStringList messages() const {
    QStringList out;
    // Keeps the message boxes, questions with buttons included, and leaves out text and file
    // prompts. The list covers the whole test so far unless asked is cleared.
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message) out << r.text;
    return out;
  }
  QStringList aliasRows() {
    QStringList out;
    for (Recordset rs = db().openRecordset("SELECT * FROM Alias"); !rs.eof(); rs.moveNext())
      out << rs.text("AliasName") + ">" + rs.text("CommonName") + "|" + rs.text("BirthYear") + "|" + rs.text("Comment");
    // The query has no ORDER BY, so the lines are sorted to make comparisons stable.
    out.sort();
    return out;
  }
};

// The tree as lines: two blanks per level, text, [tag], the colour's name when set, "+" when expanded.
inline QStringList dumpTree(const QTreeWidget* tree) {
  QStringList out;
  // A std::function can call itself through the captured reference. A parent's line comes before
  // its children, which keeps the order seen on screen.
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
    QString line = QString(level * 2, ' ') + item->text(0);
    const QString tag = item->data(0, AwardTagRole).toString();
    if (!tag.isEmpty()) line += " [" + tag + "]";
    // An item without a colour of its own returns a brush of style NoBrush, so nothing is added
    // for it.
    const QBrush b = item->foreground(0);
    if (b.style() != Qt::NoBrush) line += " " + b.color().name();
    // Parents that are not expanded are marked, so expected lists without the mark also check that
    // the tree was opened.
    if (item->childCount() && !item->isExpanded()) line += " (collapsed)";
    out << line;
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return out;
}
