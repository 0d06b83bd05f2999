#include "import/ElementFeed.h"

#include <QThread>
#include <algorithm>
#include <vector>

#include "core/CMD5.h"
#include "import/CollectionReader.h"
#include "import/CollectionScanner.h"

namespace {

// Elements handed over together, and batches read ahead of the import.
constexpr size_t kBatch = 8;
constexpr size_t kFeedAhead = 4;
// Elements waiting for the check's parsers.
constexpr size_t kCheckAhead = 256;

const QStringList& fieldNames() {
  static const QStringList names{QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("UPC")};
  return names;
}

}  // namespace

bool ParseCollectionElement(const QString& text, const XmlNamespaceScope& inScope, QHash<QString, QString>* fields,
                            std::unique_ptr<XmlNode>* tree, const std::function<bool(const QString& id)>& wantTree,
                            QString* error) {
  // Inside a root of its own the element is read exactly as in the file:
  // the same depth, the same nesting limit, the same tree.
  CollectionReader reader;
  if (fields) reader.setWantedFields(fieldNames());
  if (tree) reader.setBuildTree(true, wantTree);
  reader.openText(QLatin1StringView("<Collection>") + text + QLatin1StringView("</Collection>"), inScope);
  const auto refused = [&] {
    if (error)
      *error = !reader.hasError() ? QStringLiteral("The text is not one \"DVD\" element")
               : reader.errorLine() > 0
                   ? QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.errorLine())
                   : reader.errorString();
    return false;
  };
  QString read;
  if (!reader.nextDvd(&read) || read.size() != text.size()) return refused();
  if (fields) *fields = reader.fields();
  if (tree) *tree = reader.takeTree();
  if (reader.nextDvd(nullptr) || !reader.rootClosed() || reader.hasError()) return refused();
  return true;
}

// ---------------------------------------------------------------------------

ElementFeed::ElementFeed(const QString& path, std::function<bool(const QString& id)> wantTree)
    : path_(path), wantTree_(std::move(wantTree)) {
  // Parsing an element and building its tree costs about as much as writing
  // it, so a few threads prepare elements while one scans the file.
  const int workers = std::clamp(QThread::idealThreadCount() / 2 - 1, 1, 3);
  workersLeft_ = workers;
  threads_.emplace_back([this] {
    try {
      scan();
    } catch (const std::exception& e) {
      std::lock_guard lock(mutex_);
      if (error_.isEmpty()) error_ = QString::fromUtf8(e.what());
    }
    std::lock_guard lock(mutex_);
    scanned_ = true;
    workWaiting_.notify_all();
    frontReady_.notify_all();
  });
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

ElementFeed::~ElementFeed() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    spaceFree_.notify_all();
    workWaiting_.notify_all();
  }
  for (std::thread& t : threads_) t.join();
}

bool ElementFeed::next(FeedElement& element) {
  if (!current_ || taken_ >= current_->elements.size()) {
    std::unique_lock lock(mutex_);
    for (FeedElement& e : usedHere_) used_.push_back(std::move(e));
    usedHere_.clear();
    current_.reset();
    frontReady_.wait(lock, [this] {
      return (!order_.empty() && order_.front()->ready) || (order_.empty() && scanned_ && workersLeft_ == 0);
    });
    if (order_.empty()) return false;
    current_ = std::move(order_.front());
    order_.pop_front();
    taken_ = 0;
    spaceFree_.notify_one();
  }
  element = std::move(current_->elements[taken_++]);
  return true;
}

void ElementFeed::recycle(FeedElement&& element) { usedHere_.push_back(std::move(element)); }

bool ElementFeed::enqueue(std::shared_ptr<Batch> batch) {
  std::unique_lock lock(mutex_);
  spaceFree_.wait(lock, [this] { return order_.size() < kFeedAhead || stopping_; });
  if (stopping_) return false;
  order_.push_back(batch);
  if (batch->ready) {
    frontReady_.notify_one();
  } else {
    work_.push_back(std::move(batch));
    workWaiting_.notify_one();
  }
  return true;
}

void ElementFeed::work() {
  for (;;) {
    std::shared_ptr<Batch> batch;
    std::vector<FeedElement> used;  // freed below, outside the lock
    {
      std::unique_lock lock(mutex_);
      workWaiting_.wait(lock, [this] { return !work_.empty() || scanned_ || stopping_; });
      if (stopping_ || work_.empty()) {
        --workersLeft_;
        frontReady_.notify_all();
        return;
      }
      batch = std::move(work_.front());
      work_.pop_front();
      used.swap(used_);
    }
    used.clear();
    batch->elements.resize(batch->scanned.size());
    for (size_t i = 0; i < batch->scanned.size(); ++i) {
      try {
        prepare(batch->scanned[i], batch->namespaces, batch->elements[i]);
      } catch (const std::exception&) {
        batch->elements[i].tree.reset();  // the import parses the text itself and says what is wrong
      }
    }
    batch->scanned.clear();
    std::lock_guard lock(mutex_);
    batch->ready = true;
    if (order_.front() == batch) frontReady_.notify_one();
  }
}

void ElementFeed::prepare(Batch::Scanned& scanned, const XmlNamespaceScope& inScope, FeedElement& e) {
  e.text = std::move(scanned.text);
  e.namespaces = inScope;
  e.fields = std::move(scanned.fields);
  e.line = scanned.line;
  if (!scanned.fieldsPlain) {
    QHash<QString, QString> parsed;
    if (ParseCollectionElement(e.text, inScope, &parsed, &e.tree, wantTree_)) e.fields = std::move(parsed);
  } else if (wantTree_(e.fields.value(QStringLiteral("ID")))) {
    // Not well formed: no tree; the import parses the text and says why.
    if (!ParseCollectionElement(e.text, inScope, nullptr, &e.tree)) e.tree.reset();
  }
  // A new profile keeps the import's thread busy writing, so its digest is
  // taken here; a stored one is mostly unchanged, and the import's thread,
  // which has little else to do then, takes it.
  if (e.tree) e.md5 = ProfileDigest(e.text);
}

void ElementFeed::scan() {
  int handedOut = 0;
  CollectionScanner scanner;
  auto batch = std::make_shared<Batch>();
  auto flush = [&](bool ready) {
    if (batch->scanned.empty() && batch->elements.empty()) return true;
    batch->ready = ready;
    const bool queued = enqueue(std::move(batch));
    batch = std::make_shared<Batch>();
    return queued;
  };
  if (scanner.open(path_)) {
    ScannedElement s;
    while (scanner.next(s)) {
      batch->namespaces = scanner.namespaces();
      batch->scanned.push_back({std::move(s.text), std::move(s.fields), s.fieldsPlain, s.line});
      ++handedOut;
      if (batch->scanned.size() >= kBatch && !flush(false)) return;
    }
    if (!flush(false)) return;
    if (scanner.state() == CollectionScanner::State::Done && !scanner.sourceFailed()) return;
  }
  // A file the scan leaves to the parser: the reader goes on after the
  // elements handed out already (and finds the place of an error).
  CollectionReader reader;
  reader.setWantedFields(fieldNames());
  if (!reader.open(path_)) {
    std::lock_guard lock(mutex_);
    error_ = reader.errorString();
    errorLine_ = reader.errorLine();
    return;
  }
  for (int skipped = 0; skipped < handedOut && reader.nextDvd(nullptr); ++skipped) {
  }
  reader.setBuildTree(true, wantTree_);
  // The workers take no batch of this reader's, so they free none of the
  // elements given back: this thread does, or the whole file's would pile up.
  const auto freeUsed = [this] {
    std::vector<FeedElement> used;
    std::lock_guard lock(mutex_);
    used.swap(used_);
  };
  QString text;
  while (reader.nextDvd(&text)) {
    FeedElement e;
    e.text = text;
    e.namespaces = reader.namespaces();
    e.fields = reader.fields();
    e.tree = reader.takeTree();
    e.line = reader.elementLine();
    if (e.tree) e.md5 = ProfileDigest(e.text);
    batch->elements.push_back(std::move(e));
    if (batch->elements.size() >= kBatch) {
      if (!flush(true)) return;
      freeUsed();
    }
  }
  if (!flush(true)) return;
  if (reader.hasError()) {
    std::lock_guard lock(mutex_);
    error_ = reader.errorString().isEmpty() ? QStringLiteral("Unknown error") : reader.errorString();
    errorSource_ = reader.errorSource();
    errorLine_ = reader.errorLine();
  }
}

// ---------------------------------------------------------------------------

FileCheck::FileCheck(const QString& path) {
  thread_ = std::thread([this, path] {
    try {
      if (!checkInParallel(path)) checkInOrder(path);
    } catch (const std::exception& e) {
      failed_ = true;
      error_ = QString::fromUtf8(e.what());
    }
    finished_.store(true, std::memory_order_release);
  });
}

FileCheck::~FileCheck() { wait(); }

void FileCheck::wait() {
  if (thread_.joinable()) thread_.join();
}

void FileCheck::checkInOrder(const QString& path) {
  CollectionReader r;
  count_ = 0;
  if (r.open(path))
    while (r.nextDvd(nullptr)) ++count_;
  failed_ = r.hasError();
  wrongRoot_ = r.wrongRoot();
  error_ = r.errorString();
  source_ = r.errorSource();
  line_ = r.errorLine();
}

bool FileCheck::checkInParallel(const QString& path) {
  CollectionScanner scanner;
  scanner.setKeepSkeleton(true);
  if (!scanner.open(path)) return false;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<QString> queue;
  XmlNamespaceScope inScope;  // where the elements stand, once the root is read
  bool closed = false;
  std::atomic<bool> bad{false};
  auto parser = [&] {
    for (;;) {
      QString text;
      XmlNamespaceScope namespaces;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !queue.empty() || closed; });
        if (queue.empty()) return;
        text = std::move(queue.front());
        namespaces = inScope;
        queue.pop_front();
        changed.notify_all();
      }
      try {
        if (!bad.load(std::memory_order_relaxed) && !ParseCollectionElement(text, namespaces, nullptr, nullptr))
          bad.store(true, std::memory_order_relaxed);
      } catch (...) {
        bad.store(true, std::memory_order_relaxed);  // the reader in order decides
      }
    }
  };
  // The import's own thread, its feed and this scan keep three cores busy.
  const int parsers = std::clamp(QThread::idealThreadCount() - 3, 1, 4);
  std::vector<std::thread> threads;
  for (int i = 0; i < parsers; ++i) threads.emplace_back(parser);
  auto closeQueue = [&] {
    {
      std::lock_guard lock(mutex);
      closed = true;
      changed.notify_all();
    }
    for (std::thread& t : threads) t.join();
  };
  try {
    ScannedElement s;
    while (!bad.load(std::memory_order_relaxed) && scanner.next(s)) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return queue.size() < kCheckAhead; });
      inScope = scanner.namespaces();
      queue.push_back(std::move(s.text));
      changed.notify_all();
    }
  } catch (...) {
    closeQueue();
    throw;
  }
  closeQueue();
  if (bad.load() || scanner.state() != CollectionScanner::State::Done || scanner.sourceFailed()) return false;
  // What lies around the elements: declaration, root, anything between them.
  CollectionReader skeleton;
  skeleton.openText(scanner.skeleton());
  int count = 0;
  while (skeleton.nextDvd(nullptr)) ++count;
  if (skeleton.hasError() || !skeleton.rootClosed() || count != scanner.elementsFound()) return false;
  count_ = count;
  failed_ = false;
  return true;
}
