#pragma once
// The record editors' sub-editors: the editor fixture with the audit trail's
// doors recorded, and a way to act on a modal dialog from inside its exec().
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "EditorFixture.h"
#include "database/AuditHooks.h"
#include "support/SchemaFixture.h"

struct RecordEditorTest : EditorTest {
  QStringList audit;  // "kind id comment"
  void SetUp() override {
    EditorTest::SetUp();
    SetAuditHook([this](const QString& kind, const QString& id, const QString& comment) {
      audit << kind + " " + id + " " + comment;
    });
  }
  void TearDown() override {
    SetAuditHook({});
    EditorTest::TearDown();
  }
  void addProfile(const QString& id, const QString& title, const QString& colType = "Owned",
                  const QString& md5 = "abc") {
    sql("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, MD5, ProdYear, LastEdited) "
        "VALUES (?, ?, ?, ?, ?, 2001, '2001-02-03 04:05:06')",
        {id, title, title, colType, md5});
  }
  QStringList rows(const QString& query, const DbParams& params = {}) {
    QStringList out;
    for (Recordset rs = db().openRecordset(query, params); !rs.eof(); rs.moveNext()) {
      QStringList cells;
      for (int i = 0; i < rs.fieldCount(); ++i) cells << (rs.value(i).isNull() ? "<null>" : rs.value(i).toString());
      out << cells.join(",");
    }
    return out;
  }
  // Makes every later write of table fail, as a full disk or a broken file would.
  void failWritesOf(const QString& table) {
    for (const char* op : {"INSERT", "UPDATE", "DELETE"})
      sql(QString("CREATE TEMP TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'disk refused'); END")
              .arg(table, op));
  }
};

// Runs act on the next modal window once it is shown (from inside its exec()).
inline void OnNextModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(modal);
  });
  timer->start();
}
