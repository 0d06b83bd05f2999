#pragma once
// The web engine of the judges that load written pages: pages are loaded
// from files on disk as a stock browser loads them, every request is kept
// and none leaves the machine (ValuePlaceRequests), and a page's scripts are
// run and their results waited for.
#include <QSignalSpy>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "core/UniFunctions.h"
#include "skinweb/SkinValuePlaceTable.h"
#include "support/TestSupport.h"

// Runs script in page; its result once it has run.
inline QVariant RunJudgeScript(QWebEnginePage* page, const QString& script) {
  QVariant result;
  bool done = false;
  page->runJavaScript(script, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  waitFor([&] { return done; }, 60000);
  return result;
}

struct JudgeEngine {
  ValuePlaceRequests requests;
  QWebEngineProfile profile;  // off the record
  QWebEngineView view;
  QString folder;
  int pages = 0;
  explicit JudgeEngine(const QString& f) : folder(f) {
    profile.setUrlRequestInterceptor(&requests);
    view.resize(800, 600);
    view.show();
  }
  ~JudgeEngine() { view.setPage(nullptr); }
  // The page written to a file of its own; its address.
  QUrl file(const QString& html) {
    const QString name = folder + QString("judged%1.html").arg(++pages);
    EXPECT_TRUE(WriteUTF8File(html, name));
    return QUrl::fromLocalFile(name);
  }
  // Loads the address into page (a page of the engine's profile; a plain
  // one where none is given) and waits until it has loaded.
  QWebEnginePage* open(const QUrl& url, QWebEnginePage* page = nullptr) {
    if (!page) page = new QWebEnginePage(&profile, &view);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    view.setPage(page);
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->load(url);
    waitFor([&] { return !loaded.isEmpty(); }, 60000);
    return page;
  }
  QWebEnginePage* open(const QString& html) { return open(file(html)); }
  // Waits until ms have passed in the page's own time (its timers and
  // loads in between have run).
  static void settle(QWebEnginePage* page, int ms) {
    RunJudgeScript(page, QString("window.judgeSettled = 0; setTimeout(function () { window.judgeSettled = 1; }, %1)").arg(ms));
    waitFor([&] { return RunJudgeScript(page, "window.judgeSettled === 1").toBool(); });
  }
  void close(QWebEnginePage* page) {
    view.setPage(nullptr);
    delete page;
  }
};
