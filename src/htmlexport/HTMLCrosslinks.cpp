#include "htmlexport/HTMLCrosslinks.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Name.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "database/EpisodeOrder.h"
#include "htmlexport/HTMLExportSite.h"
#include "platform/Db.h"
#include "platform/SafeFile.h"
#include "skins/SkinFiles.h"

namespace {

// Numbers keys (a text's UTF-8 bytes and a number beside it) in the order
// they first come. The texts lie one after the other in one buffer and each
// slot keeps its key's hash, place and number, so that a look-up, for each
// of the half a million credit rows of a large collection, touches one slot
// and, almost always, one text, and copies nothing.
class KeyNumbers {
 public:
  // The number of the key, and whether it was new.
  std::pair<int, bool> find(QByteArrayView text, int extra = 0) {
    if (2 * size_t(count_ + 1) > slots_.size()) grow();
    const size_t hash = qHash(text, size_t(quint32(extra)));
    const char* bytes = text.data();
    const auto length = quint32(text.size());
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.number < 0) {
        slot = {hash, quint32(arena_.size()), length, extra, count_};
        arena_.insert(arena_.end(), bytes, bytes + length);
        return {count_++, true};
      }
      if (slot.hash == hash && slot.length == length && slot.extra == extra &&
          (length == 0 || std::memcmp(arena_.data() + slot.offset, bytes, length) == 0))
        return {slot.number, false};
    }
  }

 private:
  struct Slot {
    size_t hash = 0;
    quint32 offset = 0;
    quint32 length = 0;
    int extra = 0;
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
  int count_ = 0;
  std::vector<char> arena_;
};

// The people of the credit rows and the pages that credit them, numbered in
// the order they first come.
struct CreditIndex {
  std::vector<QString> keys;  // person -> key
  std::vector<QString> pages;  // page -> page name
  // (person, page) of each credit, in credit order; grouped by person at the end.
  std::vector<std::pair<int, int>> credits;

  KeyNumbers namesAndYears;   // (credited name, birth year) -> entry
  std::vector<int> personOf;  // entry -> person
  QHash<QString, int> byKey;  // key -> person
  KeyNumbers profiles;        // (ProfileID or EpisodeID, episode) -> page
  QByteArray lastProfile;
  int lastPage = -1;
  bool episodes = false;  // the rows read are episode credits

  int person(QByteArrayView name, int year) {
    const auto [entry, added] = namesAndYears.find(name, year);
    if (!added) return personOf[size_t(entry)];
    const QString key = GetCrosslinkKey(GetCommonName(QString::fromUtf8(name), year));
    auto k = byKey.constFind(key);
    if (k == byKey.constEnd()) {
      k = byKey.insert(key, int(keys.size()));
      keys.push_back(key);
    }
    personOf.push_back(*k);
    return *k;
  }

  // The rows that follow are episode credits.
  void startEpisodes() {
    episodes = true;
    lastPage = -1;
  }

  // Credits often come grouped by profile: the row before answers those.
  int page(QByteArrayView profileId) {
    if (lastPage >= 0 && profileId == lastProfile) return lastPage;
    const auto [number, added] = profiles.find(profileId, episodes ? 1 : 0);
    if (added)
      pages.push_back(episodes ? QStringLiteral("Episodes/") + ExportPageName(QString::fromUtf8(profileId))
                               : ExportPageName(QString::fromUtf8(profileId)));
    // Into the same buffer: no allocation per row.
    lastProfile.resize(profileId.size());
    std::copy(profileId.begin(), profileId.end(), lastProfile.begin());
    lastPage = number;
    return lastPage;
  }

  // Each person's pages, once per credit, in credit order: refs[start[p]] up
  // to refs[start[p + 1]].
  void group(std::vector<int>& start, std::vector<int>& refs) const {
    start.assign(keys.size() + 1, 0);
    for (const auto& [person, page] : credits) ++start[size_t(person) + 1];
    for (size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
    std::vector<int> next(start.begin(), start.end() - 1);
    refs.resize(credits.size());
    for (const auto& [person, page] : credits) refs[size_t(next[size_t(person)]++)] = page;
  }
};

}  // namespace

CrosslinkPageTitles CrosslinkTitles(Database& db, const std::function<QString(const Recordset&)>& title,
                                    const QString& sortExpr, bool originalTitles) {
  CrosslinkPageTitles pages;
  // Through the index of the credits' profile column, not a list of every credit.
  const QString sql = QStringLiteral("SELECT ") + (sortExpr.isEmpty() ? HTMLSortExpression(false, false) : sortExpr) +
                      QStringLiteral(", p.* FROM Profiles p WHERE EXISTS (SELECT 1 FROM CastCrew c WHERE "
                                     "c.ProfileID = p.ProfileID) ORDER BY RealSort COLLATE NOCASE, p.ProfileID");
  int place = 0;
  for (Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) {
    const QString page = ExportPageName(rs.text(QStringLiteral("ProfileID")));
    pages.titles.insert(page, title ? title(rs) : rs.text(QStringLiteral("Title")));
    pages.order.insert(page, place++);
  }
  // The credited episodes after them, by series, season and number.
  const auto either = [originalTitles](const QString& plain, const QString& original) {
    if (originalTitles) return original.isEmpty() ? plain : original;
    return plain.isEmpty() ? original : plain;
  };
  for (Recordset rs = db.openRecordset(
           QStringLiteral("SELECT e.EpisodeID, e.EpisodeTitle, e.EpisodeOriginalTitle, s.Title AS SeriesTitle, "
                          "s.OriginalTitle AS SeriesOriginalTitle FROM Episodes e LEFT JOIN TVSeries s ON "
                          "s.SeriesID = e.SeriesID WHERE EXISTS (SELECT 1 FROM TVCastCrew c WHERE c.EpisodeID = "
                          "e.EpisodeID) ORDER BY IFNULL(NULLIF(s.SortTitle, ''), s.Title) COLLATE NOCASE, e.SeriesID, ") +
           EpisodeOrderSql(QStringLiteral("e")) + QStringLiteral(", e.EpisodeID"));
       !rs.eof(); rs.moveNext()) {
    const QString page = QStringLiteral("Episodes/") + ExportPageName(rs.text(QStringLiteral("EpisodeID")));
    const QString series = either(rs.text(QStringLiteral("SeriesTitle")), rs.text(QStringLiteral("SeriesOriginalTitle")));
    const QString episode =
        either(rs.text(QStringLiteral("EpisodeTitle")), rs.text(QStringLiteral("EpisodeOriginalTitle")));
    pages.titles.insert(page, series.isEmpty() ? episode : series + QStringLiteral(": ") + episode);
    pages.order.insert(page, place++);
  }
  return pages;
}

std::optional<CrosslinkCredits> ReadCrosslinkCredits(Database& db, const CrosslinkProgress& progress) {
  // Every credit row counts for the bar; divider rows ("[Div...]" roles) and
  // empty names are not people.
  const int total = int(db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM CastCrew) + "
                                                 "(SELECT COUNT(*) FROM TVCastCrew)"),
                                  {}, 0)
                            .toLongLong());
  if (progress.started) progress.started(total);
  const CommonNameCache aliases;
  CreditIndex index;
  int done = 0;
  index.credits.reserve(size_t(std::max(total, 0)));
  for (const bool episodes : {false, true}) {
    if (episodes) index.startEpisodes();
    const QString sql = episodes ? QStringLiteral("SELECT Name, BirthYear, EpisodeID, (IFNULL(Role, '') NOT LIKE "
                                                  "'_Div%' AND Name <> '') FROM TVCastCrew")
                                 : QStringLiteral("SELECT Name, BirthYear, ProfileID, (IFNULL(Role, '') NOT LIKE "
                                                  "'_Div%' AND Name <> '') FROM CastCrew");
    for (Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) {
      if (rs.integer(3) != 0) {
        const int person = index.person(rs.utf8(0), int(rs.integer(1)));
        index.credits.emplace_back(person, index.page(rs.utf8(2)));
      }
      // Told and asked in runs of rows: a call per row costs more than the row.
      if (++done % kCrosslinkRowsPerReport != 0) continue;
      if (progress.row) progress.row(done);
      if (progress.aborted && progress.aborted()) return std::nullopt;
    }
  }
  if (progress.row && done % kCrosslinkRowsPerReport != 0) progress.row(done);
  if (progress.aborted && progress.aborted()) return std::nullopt;
  CrosslinkCredits credits;
  index.group(credits.start, credits.refs);
  credits.keys = std::move(index.keys);
  credits.pages = std::move(index.pages);
  return credits;
}

std::vector<CrosslinkFile> MakeCrosslinkFiles(const CrosslinkCredits& credits, const CrosslinkPageTitles& pages,
                                              const std::function<bool(const QString& path)>& written) {
  const QHash<QString, QString>& titles = pages.titles;
  const std::vector<int>& start = credits.start;
  const size_t pageCount = credits.pages.size();
  // Which pages the files name: those the run wrote.
  std::vector<char> named(pageCount, 1);
  if (written) {
    const QString profiles = QStringLiteral("Profiles/"), html = QStringLiteral(".html");
    for (size_t i = 0; i < pageCount; ++i) {
      const QString& ref = credits.pages[i];
      named[i] = written(ref.startsWith(QLatin1String("Episodes/")) ? ref + html : profiles + ref + html);
    }
  }
  // Each person's pages in title order (pages without a title last), the
  // credits of one page together in credit order; pages not named left out.
  std::vector<int> place(pageCount, std::numeric_limits<int>::max());
  for (size_t i = 0; i < pageCount; ++i) place[i] = pages.order.value(credits.pages[i], place[i]);
  std::vector<int> refs;
  std::vector<int> from(start.size(), 0);  // each person's first entry in refs
  refs.reserve(credits.refs.size());
  for (size_t p = 0; p + 1 < start.size(); ++p) {
    from[p] = int(refs.size());
    for (int r = start[p]; r < start[p + 1]; ++r)
      if (named[size_t(credits.refs[size_t(r)])]) refs.push_back(credits.refs[size_t(r)]);
    std::stable_sort(refs.begin() + from[p], refs.end(),
                     [&](int a, int b) { return place[size_t(a)] < place[size_t(b)]; });
  }
  if (!start.empty()) from.back() = int(refs.size());

  // Each page's name and title as the files write them, made once: the
  // files are built as UTF-8 from pieces made ready here.
  std::vector<QByteArray> pageText(pageCount), titleText(pageCount);
  for (size_t i = 0; i < pageCount; ++i) {
    if (!named[i]) continue;
    pageText[i] = '"' + StringToUTF8(EscapeJavaScript(credits.pages[i])) + '"';
    const auto t = titles.constFind(credits.pages[i]);
    if (t != titles.constEnd()) titleText[i] = pageText[i] + ":\"" + StringToUTF8(EscapeJavaScript(*t)) + '"';
  }

  // Each file's entries in key order, each file once; a person without a
  // page named has none.
  std::map<QString, std::vector<int>> byFile;
  for (size_t p = 0; p < credits.keys.size(); ++p)
    if (from[p] < from[p + 1]) byFile[GetCrosslinkFileName(credits.keys[p])].push_back(int(p));
  std::vector<CrosslinkFile> files;
  std::vector<int> seenIn(pageCount, -1);  // the last file that listed the page
  int fileNo = 0;
  for (auto& [file, people] : byFile) {
    ++fileNo;
    std::sort(people.begin(), people.end(),
              [&](int a, int b) { return credits.keys[size_t(a)] < credits.keys[size_t(b)]; });
    std::optional<QString> name = CleanFileNameChecked(file);
    if (!name) continue;
    QByteArray text("\xEF\xBB\xBFTRV_crosslinkData([{");
    std::vector<int> listed;  // the file's pages, in their first order
    bool firstEntry = true;
    for (const int person : people) {
      if (!firstEntry) text += ", ";
      firstEntry = false;
      text += '\'';
      text += StringToUTF8(EscapeJavaScript(credits.keys[size_t(person)]));
      text += "':[";
      bool firstRef = true;
      for (int r = from[size_t(person)]; r < from[size_t(person) + 1]; ++r) {
        const int ref = refs[size_t(r)];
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

std::optional<std::vector<CrosslinkFile>> RenderCrosslinkFiles(Database& db, const CrosslinkPageTitles& titles,
                                                               const CrosslinkProgress& progress) {
  const std::optional<CrosslinkCredits> credits = ReadCrosslinkCredits(db, progress);
  if (!credits) return std::nullopt;
  return MakeCrosslinkFiles(*credits, titles);
}

void WriteCrosslinkData(const QString& folder, const std::vector<CrosslinkFile>& files, SiteFilesWritten& result,
                        const CrosslinkProgress& progress) {
  for (const CrosslinkFile& file : files) {
    if (progress.file) progress.file(file.name);
    WriteSiteFile(folder + file.name, file.bytes, result, /*sync=*/false);
  }
}

bool WriteCrosslinkFiles(const QString& folder, const CrosslinkProgress& progress,
                         const std::function<QString(const Recordset&)>& title) {
  const std::optional<std::vector<CrosslinkFile>> files =
      RenderCrosslinkFiles(CurrentDb(), CrosslinkTitles(CurrentDb(), title), progress);
  if (!files) return false;
  SiteFilesWritten result;
  WriteCrosslinkData(folder, *files, result, progress);
  if (!result.failed.isEmpty())
    throw FileError(Translate(QStringLiteral("Cannot write")) + QLatin1Char(' ') + result.failed.first());
  return true;
}

CrosslinkRenderer::CrosslinkRenderer(const QString& databaseFile) : file_(databaseFile) {
  try {
    thread_ = std::thread([this] {
      try {
        const std::unique_ptr<Database> db = Database::openReader(file_);
        ThreadDatabase = db.get();
        CrosslinkProgress report;
        report.started = [this](int total) { total_.store(total); };
        report.row = [this](int done) { done_.store(done, std::memory_order_relaxed); };
        report.aborted = [this] { return stopping_.load(std::memory_order_relaxed); };
        credits_ = ReadCrosslinkCredits(*db, report);
      } catch (...) {
        error_ = std::current_exception();
      }
      ThreadDatabase = nullptr;
      finished_.store(true);
    });
  } catch (const std::system_error&) {
    // No thread to be had: wait() reads the credits itself.
  }
}

CrosslinkRenderer::~CrosslinkRenderer() { stop(); }

void CrosslinkRenderer::stop() {
  stopping_.store(true);
  if (thread_.joinable()) thread_.join();
}

std::optional<CrosslinkCredits> CrosslinkRenderer::wait(const CrosslinkProgress& progress) {
  if (!thread_.joinable()) return ReadCrosslinkCredits(CurrentDb(), progress);
  bool started = false;
  for (;;) {
    const bool finished = finished_.load();
    const int total = total_.load();
    if (total >= 0) {
      if (!started && progress.started) progress.started(total);
      started = true;
      // The thread tells its rows in whole runs, as the pass on this thread does.
      if (progress.row) progress.row(finished ? total : done_.load(std::memory_order_relaxed));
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
  return std::move(credits_);
}
