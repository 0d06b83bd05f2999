#include "htmlexport/HTMLCrosslinks.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <map>
#include <system_error>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Name.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "platform/Db.h"
#include "platform/SafeFile.h"
#include "skins/SkinFiles.h"

namespace {

// Numbers texts (the UTF-8 bytes of a column) in the order they first come.
// Each slot keeps its text's hash beside the number, so that a look-up
// compares texts only when the hashes agree: a credit row of a large
// collection costs a hash and, almost always, one comparison, and no copy.
class TextNumbers {
 public:
  // The number of text, and whether it was new.
  std::pair<int, bool> find(QByteArrayView text) {
    if (2 * (texts_.size() + 1) > slots_.size()) grow();
    const size_t hash = qHash(text);
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.number < 0) {
        slot = {hash, int(texts_.size())};
        texts_.push_back(text.toByteArray());
        return {slot.number, true};
      }
      if (slot.hash == hash && texts_[size_t(slot.number)] == text) return {slot.number, false};
    }
  }

 private:
  struct Slot {
    size_t hash = 0;
    int number = -1;
  };
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot());
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.number < 0) continue;
      size_t i = slot.hash & mask_;
      while (slots_[i].number >= 0) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  std::vector<QByteArray> texts_;
};

// The people of the credit rows and the pages that credit them, numbered in
// the order they first come.
struct CreditIndex {
  std::vector<QString> keys;           // person -> key
  std::vector<std::vector<int>> refs;  // person -> pages, once per credit, in credit order
  std::vector<QString> pages;          // page -> page name

  TextNumbers names;                                  // credited names
  std::vector<std::vector<std::pair<int, int>>> years;  // name -> (birth year, person)
  QHash<QString, int> byKey;                          // key -> person
  TextNumbers profiles;                               // ProfileID -> page
  QByteArray lastProfile;
  int lastPage = -1;

  int person(QByteArrayView name, int year) {
    const auto [number, added] = names.find(name);
    if (added) years.emplace_back();
    std::vector<std::pair<int, int>>& known = years[size_t(number)];
    for (const auto& [y, p] : known)
      if (y == year) return p;
    const QString key = GetCrosslinkKey(GetCommonName(QString::fromUtf8(name), year));
    auto k = byKey.constFind(key);
    if (k == byKey.constEnd()) {
      k = byKey.insert(key, int(keys.size()));
      keys.push_back(key);
      refs.emplace_back();
    }
    known.emplace_back(year, *k);
    return *k;
  }

  // Credits come mostly grouped by profile: the row before answers most.
  int page(QByteArrayView profileId) {
    if (lastPage >= 0 && profileId == lastProfile) return lastPage;
    const auto [number, added] = profiles.find(profileId);
    if (added) pages.push_back(ExportPageName(QString::fromUtf8(profileId)));
    // Into the same buffer: no allocation per row.
    lastProfile.resize(profileId.size());
    std::copy(profileId.begin(), profileId.end(), lastProfile.begin());
    lastPage = number;
    return lastPage;
  }
};

}  // namespace

QHash<QString, QString> CrosslinkTitles(Database& db, const std::function<QString(const Recordset&)>& title) {
  QHash<QString, QString> titles;
  // Through the index of the credits' profile column, not a list of every credit.
  for (Recordset rs = db.openRecordset(QStringLiteral(
           "SELECT * FROM Profiles p WHERE EXISTS (SELECT 1 FROM CastCrew c WHERE c.ProfileID = p.ProfileID)"));
       !rs.eof(); rs.moveNext())
    titles.insert(ExportPageName(rs.text(QStringLiteral("ProfileID"))),
                  title ? title(rs) : rs.text(QStringLiteral("Title")));
  return titles;
}

std::optional<std::vector<CrosslinkFile>> RenderCrosslinkFiles(Database& db, const QHash<QString, QString>& titles,
                                                               const CrosslinkProgress& progress) {
  // Every credit row counts for the bar; divider rows ("[Div...]" roles) and
  // empty names are not people.
  const int total = int(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CastCrew"), {}, 0).toLongLong());
  if (progress.started) progress.started(total);
  const CommonNameCache aliases;
  CreditIndex index;
  int done = 0;
  for (Recordset rs = db.openRecordset(QStringLiteral(
           "SELECT Name, BirthYear, ProfileID, (IFNULL(Role, '') NOT LIKE '_Div%' AND Name <> '') FROM CastCrew"));
       !rs.eof(); rs.moveNext()) {
    if (rs.integer(3) != 0) {
      const int person = index.person(rs.utf8(0), int(rs.integer(1)));
      index.refs[size_t(person)].push_back(index.page(rs.utf8(2)));
    }
    ++done;
    if (progress.row) progress.row(done);
    if (progress.aborted && progress.aborted()) return std::nullopt;
  }

  // Each page's name and title as the files write them, made once: the
  // files are built as UTF-8 from pieces made ready here.
  const size_t pageCount = index.pages.size();
  std::vector<QByteArray> pageText(pageCount), titleText(pageCount);
  for (size_t i = 0; i < pageCount; ++i) {
    pageText[i] = '"' + StringToUTF8(EscapeJavaScript(index.pages[i])) + '"';
    const auto t = titles.constFind(index.pages[i]);
    if (t != titles.constEnd()) titleText[i] = pageText[i] + ":\"" + StringToUTF8(EscapeJavaScript(*t)) + '"';
  }

  // Each file's entries in key order, each file once.
  std::map<QString, std::vector<int>> byFile;
  for (size_t p = 0; p < index.keys.size(); ++p) byFile[GetCrosslinkFileName(index.keys[p])].push_back(int(p));
  std::vector<CrosslinkFile> files;
  std::vector<int> seenIn(pageCount, -1);  // the last file that listed the page
  int fileNo = 0;
  for (auto& [file, people] : byFile) {
    ++fileNo;
    std::sort(people.begin(), people.end(),
              [&](int a, int b) { return index.keys[size_t(a)] < index.keys[size_t(b)]; });
    std::optional<QString> name = CleanFileNameChecked(file);
    if (!name) continue;
    QByteArray text("\xEF\xBB\xBFTRV_crosslinkData([{");
    std::vector<int> listed;  // the file's pages, in their first order
    bool firstEntry = true;
    for (const int person : people) {
      if (!firstEntry) text += ", ";
      firstEntry = false;
      text += '\'';
      text += StringToUTF8(EscapeJavaScript(index.keys[size_t(person)]));
      text += "':[";
      bool firstRef = true;
      for (const int ref : index.refs[size_t(person)]) {
        if (!firstRef) text += ", ";
        firstRef = false;
        text += pageText[size_t(ref)];
        if (seenIn[size_t(ref)] != fileNo) {
          seenIn[size_t(ref)] = fileNo;
          listed.push_back(ref);
        }
      }
      text += ']';
    }
    text += "}], {";
    bool firstTitle = true;
    for (const int page : listed) {
      if (titleText[size_t(page)].isEmpty()) continue;
      if (!firstTitle) text += ", ";
      firstTitle = false;
      text += titleText[size_t(page)];
    }
    text += "});";
    files.push_back({std::move(*name), std::move(text)});
  }
  return files;
}

void WriteCrosslinkData(const QString& folder, const std::vector<CrosslinkFile>& files,
                        const CrosslinkProgress& progress) {
  for (const CrosslinkFile& file : files) {
    if (progress.file) progress.file(file.name);
    const QString path = folder + file.name;
    // The old data files were deleted before: no disk sync per file.
    QString error;
    if (!WriteFileUnsynced(path, file.bytes, &error))
      throw FileError(Translate(QStringLiteral("Cannot write")) + QLatin1Char(' ') + path);
  }
}

bool WriteCrosslinkFiles(const QString& folder, const CrosslinkProgress& progress,
                         const std::function<QString(const Recordset&)>& title) {
  const std::optional<std::vector<CrosslinkFile>> files =
      RenderCrosslinkFiles(CurrentDb(), CrosslinkTitles(CurrentDb(), title), progress);
  if (!files) return false;
  WriteCrosslinkData(folder, *files, progress);
  return true;
}

CrosslinkRenderer::CrosslinkRenderer(const QString& databaseFile, QHash<QString, QString> titles)
    : file_(databaseFile), titles_(std::move(titles)) {
  try {
    thread_ = std::thread([this] {
      try {
        const std::unique_ptr<Database> db = Database::openReader(file_);
        ThreadDatabase = db.get();
        CrosslinkProgress report;
        report.started = [this](int total) { total_.store(total); };
        report.row = [this](int done) { done_.store(done, std::memory_order_relaxed); };
        report.aborted = [this] { return stopping_.load(std::memory_order_relaxed); };
        files_ = RenderCrosslinkFiles(*db, titles_, report);
      } catch (...) {
        error_ = std::current_exception();
      }
      ThreadDatabase = nullptr;
      finished_.store(true);
    });
  } catch (const std::system_error&) {
    // No thread to be had: wait() renders the files itself.
  }
}

CrosslinkRenderer::~CrosslinkRenderer() { stop(); }

void CrosslinkRenderer::stop() {
  stopping_.store(true);
  if (thread_.joinable()) thread_.join();
}

std::optional<std::vector<CrosslinkFile>> CrosslinkRenderer::wait(const CrosslinkProgress& progress) {
  if (!thread_.joinable()) return RenderCrosslinkFiles(CurrentDb(), titles_, progress);
  bool started = false;
  for (;;) {
    const bool finished = finished_.load();
    const int total = total_.load();
    if (total >= 0) {
      if (!started && progress.started) progress.started(total);
      started = true;
      // The bar in steps of whole runs of rows, as the pass on this thread shows it.
      const int done = finished ? total : done_.load(std::memory_order_relaxed);
      if (progress.row) progress.row(finished ? done : done - done % 64);
    }
    // A stop counts until the files are handed over, as it does between the
    // rows of the pass on this thread.
    if (progress.aborted && progress.aborted()) {
      stop();
      return std::nullopt;
    }
    if (finished) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  thread_.join();
  if (error_) std::rethrow_exception(error_);
  return std::move(files_);
}
