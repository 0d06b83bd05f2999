#pragma once
// The sign that the web engine has handled a navigation a page script or the
// user started: its load ends, as loaded, failed, or stopped because the
// program's navigation handler refused it. A check that a navigation did not
// happen waits for it instead of pausing for a while.
#include <QObject>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <functional>
#include <optional>

#include "support/TestSupport.h"

struct PageLoadEnd {
  QUrl url;
  QWebEngineLoadingInfo::LoadStatus status;
};

// Runs start and waits for the end of the next load of page's main frame;
// nothing when none ended in time.
inline std::optional<PageLoadEnd> NextLoadEnd(QWebEnginePage* page, const std::function<void()>& start) {
  std::optional<PageLoadEnd> end;
  QObject receiver;  // the connection ends with this call
  QObject::connect(page, &QWebEnginePage::loadingChanged, &receiver, [&end](const QWebEngineLoadingInfo& info) {
    if (!end && info.status() != QWebEngineLoadingInfo::LoadStartedStatus) end = PageLoadEnd{info.url(), info.status()};
  });
  start();
  waitFor([&] { return end.has_value(); });
  return end;
}
