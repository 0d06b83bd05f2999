#pragma once
// The back and forward history of shown records. The back list holds the
// oldest entry first and ends with the record shown now (the current entry,
// hidden in the drop-down); at most 21 entries, keys unique. The forward list
// holds the entries left by stepping back, farthest first; at most 20. The
// main window mirrors both into the drop-down menus of its "MoveBack" and
// "MoveForward" buttons.
#include <QString>
#include <vector>

struct HistoryEntry {
  QString key;
  QString text;
  bool visible = true;
};

class NavigationHistory {
 public:
  static constexpr int kMaxBack = 21;
  static constexpr int kMaxForward = 20;

  const std::vector<HistoryEntry>& back() const { return back_; }
  const std::vector<HistoryEntry>& forward() const { return forward_; }
  // Back needs an entry before the current one; forward any entry.
  bool backEnabled() const { return back_.size() > 1; }
  bool forwardEnabled() const { return !forward_.empty(); }

  void clear();
  // A newly shown record becomes the current entry; an older entry with the same key goes.
  void addBack(const QString& key, const QString& text, bool clearForward);
  void addForward(const QString& key, const QString& text);

  // The toolbar buttons and the drop-down entries. Each first calls show with
  // the key of the record to show (which may itself record history), then
  // moves the entries; indexes are 0-based.
  template <typename Show>
  void stepBack(Show show);
  template <typename Show>
  void stepForward(Show show);
  template <typename Show>
  void chooseBack(int k, Show show);
  template <typename Show>
  void chooseForward(int k, Show show);

 private:
  void afterBackMove();
  std::vector<HistoryEntry> back_, forward_;
};

template <typename Show>
void NavigationHistory::stepBack(Show show) {
  const int n = int(back_.size());
  if (n < 2) return;
  show(back_[n - 2].key);
  if (int(back_.size()) < 1) return;
  const HistoryEntry current = back_.back();
  addForward(current.key, current.text);
  back_.pop_back();
  afterBackMove();
}

template <typename Show>
void NavigationHistory::stepForward(Show show) {
  if (forward_.empty()) return;
  const HistoryEntry next = forward_.back();
  show(next.key);
  addBack(next.key, next.text, false);
  // addBack may not clear forward here; the chosen entry leaves the list.
  for (int i = int(forward_.size()) - 1; i >= 0; --i)
    if (forward_[i].key == next.key && forward_[i].text == next.text) {
      forward_.erase(forward_.begin() + i);
      break;
    }
}

template <typename Show>
void NavigationHistory::chooseBack(int k, Show show) {
  if (k < 0 || k >= int(back_.size())) return;
  show(back_[k].key);
  for (int i = int(back_.size()) - 1; i > k && i < int(back_.size()); --i) {
    addForward(back_[i].key, back_[i].text);
    back_.erase(back_.begin() + i);
  }
  afterBackMove();
}

template <typename Show>
void NavigationHistory::chooseForward(int k, Show show) {
  if (k < 0 || k >= int(forward_.size())) return;
  show(forward_[k].key);
  for (int i = int(forward_.size()) - 1; i >= k && i < int(forward_.size()); --i) {
    const HistoryEntry e = forward_[i];
    forward_.erase(forward_.begin() + i);
    addBack(e.key, e.text, false);
  }
}
