/*
 * Both lists work as stacks: moves happen at the end, and trimming drops the entry farthest from
 * the current record.
 */
#include "browser/NavigationHistory.h"

#include "core/Trace.h"

void NavigationHistory::clear() {
  back_.clear();
  forward_.clear();
}

void NavigationHistory::addBack(const QString& key, const QString& text, bool clearForward) {
  TraceLog(QStringLiteral("AddHistoryBack(%1, %2, %3)").arg(key, text, clearForward ? "True" : "False"),
           TraceLevel::Enter);
  // Counting down keeps the indexes still to visit valid after an erase.
  for (int i = int(back_.size()) - 1; i >= 0; --i) {
    back_[i].visible = true;
    if (back_[i].key == key) back_.erase(back_.begin() + i);
  }
  back_.push_back({key, text, false});
  // With 21 held, a new key makes 22 and the oldest goes.
  if (int(back_.size()) > kMaxBack) back_.erase(back_.begin());
  if (clearForward) forward_.clear();
}

void NavigationHistory::addForward(const QString& key, const QString& text) {
  TraceLog(QStringLiteral("AddHistoryForward(%1, %2)").arg(key, text), TraceLevel::Enter);
  forward_.push_back({key, text, true});
  if (int(forward_.size()) > kMaxForward) forward_.erase(forward_.begin());
}

void NavigationHistory::afterBackMove() {
  // The entry now last has become the current one.
  if (!back_.empty()) back_.back().visible = false;
}
