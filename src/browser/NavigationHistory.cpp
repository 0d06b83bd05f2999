#include "browser/NavigationHistory.h"

#include "core/Trace.h"

void NavigationHistory::clear() {
  back_.clear();
  forward_.clear();
  backEnabled_ = forwardEnabled_ = false;
}

void NavigationHistory::addBack(const QString& key, const QString& text, bool clearForward) {
  TraceLog(QStringLiteral("AddHistoryBack(%1, %2, %3)").arg(key, text, clearForward ? "True" : "False"),
           TraceLevel::Enter);
  for (int i = int(back_.size()) - 1; i >= 0; --i) {
    back_[i].visible = true;
    if (back_[i].key == key) back_.erase(back_.begin() + i);
  }
  back_.push_back({key, text, false});
  backEnabled_ = true;
  if (int(back_.size()) > kMaxBack) back_.erase(back_.begin());
  if (back_.size() == 1) backEnabled_ = false;
  if (clearForward) {
    forward_.clear();
    forwardEnabled_ = false;
  }
}

void NavigationHistory::addForward(const QString& key, const QString& text) {
  TraceLog(QStringLiteral("AddHistoryForward(%1, %2)").arg(key, text), TraceLevel::Enter);
  forward_.push_back({key, text, true});
  forwardEnabled_ = true;
  if (int(forward_.size()) > kMaxForward) forward_.erase(forward_.begin());
}

void NavigationHistory::afterBackMove() {
  if (back_.size() <= 1) backEnabled_ = false;
  if (!back_.empty()) back_.back().visible = false;
}
