#pragma once
// The collection import reads its file on threads of its own, so that the
// thread that writes the database does nothing else:
// - ElementFeed hands out the "DVD" elements in file order, each with its
//   fields, its digest and (for profiles not stored yet) its element tree;
// - FileCheck reads the whole file ahead of the import and says whether it
//   is well formed, and how many elements it holds. Nothing is committed
//   before it has said so.
#include <QHash>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/XMLBasic.h"
#include "core/XmlInput.h"

// Parses one "DVD" element's text on its own, as the file reader reads it
// inside the root, within the namespace declarations in scope there: its
// fields ("ID", "Title", "UPC") into fields, and, when tree is given and
// wantTree (asked with the ID) agrees, its element tree. False unless the
// text is exactly one well-formed element (then error, when given, says why).
// A stored title's text is read again by this same reader, so that it gives
// the tree its first import built: elements named without their prefixes,
// texts read as the collection means them.
bool ParseCollectionElement(const QString& text, const XmlNamespaceScope& inScope, QHash<QString, QString>* fields,
                            std::unique_ptr<XmlNode>* tree,
                            const std::function<bool(const QString& id)>& wantTree = {}, QString* error = nullptr);

struct FeedElement {
  QString text;                    // as it stands in the file
  XmlNamespaceScope namespaces;    // in scope where it stands, for a parse of text
  QHash<QString, QString> fields;  // ID, Title and UPC (present children only)
  std::unique_ptr<XmlNode> tree;   // nullptr when not built
  QString md5;                     // ProfileDigest of text, when the tree was built
  qint64 line = 0;                 // the line of its start tag in the file
};

class ElementFeed {
 public:
  // wantTree is asked on the feed's own thread, so it must not touch the
  // database; it says which elements get their tree built.
  ElementFeed(const QString& path, std::function<bool(const QString& id)> wantTree);
  ~ElementFeed();
  ElementFeed(const ElementFeed&) = delete;
  ElementFeed& operator=(const ElementFeed&) = delete;

  // The next element, waiting for it; false after the last one or once the
  // file proved unreadable (then hasError()).
  bool next(FeedElement& element);
  // Gives a used element back: the feed's thread frees what it allocated
  // (freeing another thread's memory costs that thread's allocator a lock).
  void recycle(FeedElement&& element);

  bool hasError() const { return !error_.isEmpty(); }
  QString errorString() const { return error_; }
  QString errorSource() const { return errorSource_; }
  qint64 errorLine() const { return errorLine_; }

 private:
  // A few elements on their way: scanned in file order, prepared together
  // by any worker (handing over one element at a time costs more in waking
  // threads than it saves).
  struct Batch {
    struct Scanned {
      QString text;
      QHash<QString, QString> fields;
      bool fieldsPlain = true;
      qint64 line = 0;
    };
    std::vector<Scanned> scanned;
    XmlNamespaceScope namespaces;  // in scope where the scanned elements stand
    std::vector<FeedElement> elements;
    bool ready = false;
  };
  void scan();
  void work();
  // Queues a batch in file order; false once the feed is stopped.
  bool enqueue(std::shared_ptr<Batch> batch);
  void prepare(Batch::Scanned& scanned, const XmlNamespaceScope& inScope, FeedElement& e);

  QString path_;
  std::function<bool(const QString&)> wantTree_;
  std::mutex mutex_;
  std::condition_variable spaceFree_, workWaiting_, frontReady_;
  std::deque<std::shared_ptr<Batch>> order_;  // handed out from the front
  std::deque<std::shared_ptr<Batch>> work_;   // waiting for a worker
  std::vector<FeedElement> used_;
  bool scanned_ = false;  // the scan has queued its last batch
  int workersLeft_ = 0;
  bool stopping_ = false;
  QString error_, errorSource_;
  qint64 errorLine_ = 0;
  std::vector<std::thread> threads_;
  // The import's side: the batch it takes elements from, and what it used.
  std::shared_ptr<Batch> current_;
  size_t taken_ = 0;
  std::vector<FeedElement> usedHere_;
};

class FileCheck {
 public:
  explicit FileCheck(const QString& path);
  ~FileCheck();
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;

  bool finished() const { return finished_.load(std::memory_order_acquire); }
  void wait();
  // After wait() or finished():
  bool failed() const { return failed_; }
  bool wrongRoot() const { return wrongRoot_; }
  int count() const { return count_; }
  QString errorString() const { return error_; }
  QString errorSource() const { return source_; }
  qint64 errorLine() const { return line_; }

 private:
  // Splits the file into its elements and parses them on several threads;
  // true when the file is well formed. A file it cannot vouch for is read
  // once more by the plain reader, which also finds the place of an error.
  bool checkInParallel(const QString& path);
  void checkInOrder(const QString& path);

  std::thread thread_;
  std::atomic<bool> finished_{false};
  int count_ = 0;
  bool failed_ = false, wrongRoot_ = false;
  QString error_, source_;
  qint64 line_ = 0;
};
