#pragma once
// The offline site's person cross-link data: which pages credit each person.
//
// A person is the credit's common name (as the pages link it: GetCommonName
// of the credited name and birth year); people whose names give the same key
// are one entry, their references (the page names of the profiles, once per
// credit) joined, in the title order of the lists (the sort title), credits
// of one page together. Every credit of every profile counts,
// divider rows and empty names left out. Each data file, GetCrosslinkFileName
// of the key, holds its entries in key order as one call of the site script:
// TRV_crosslinkData([{'key':["page", ...], ...}], {"page":"title", ...}); the
// second argument holds the titles of the file's pages, so that a page shown
// outside the list names them too. Keys, references and titles pass through
// EscapeJavaScript; the files are UTF-8 with a byte-order mark.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

class Database;
class Recordset;

// What the cross-link pass reports as it goes; row() is told and aborted()
// asked after each run of kCrosslinkRowsPerReport credit rows and after the
// last row, and aborted() ends the pass at once.
constexpr int kCrosslinkRowsPerReport = 64;
struct CrosslinkProgress {
  std::function<void(int total)> started;        // the number of credit rows
  std::function<void(int done)> row;             // the credit rows read so far
  std::function<void(const QString& file)> file; // before a data file is written
  std::function<bool()> aborted;
};

// The credited profiles' pages: their titles and their order.
struct CrosslinkPageTitles {
  QHash<QString, QString> titles;  // page name -> title(row) of its Profiles row, else the Title
  QHash<QString, int> order;       // page name -> its place in title order
};
// Title order is the order of RealSort, which sortExpr defines (the select-list
// text of HTMLSortExpression; by default the sort title, else the title), as
// the lists order it.
CrosslinkPageTitles CrosslinkTitles(Database& db, const std::function<QString(const Recordset&)>& title = {},
                                    const QString& sortExpr = {});

// One data file: its name in the cross-link folder and its bytes.
struct CrosslinkFile {
  QString name;
  QByteArray bytes;
};

// The data files of every credit in db, in the order of their names; nullopt
// when aborted. Raises DbError.
std::optional<std::vector<CrosslinkFile>> RenderCrosslinkFiles(Database& db, const CrosslinkPageTitles& titles,
                                                               const CrosslinkProgress& progress = {});

// Writes the files into folder (ending in "/"), each only when its bytes
// differ from the file's and named to progress.file first. A file that
// cannot be written is traced, counted and the next one tried.
struct SiteFilesWritten;
void WriteCrosslinkData(const QString& folder, const std::vector<CrosslinkFile>& files, SiteFilesWritten& result,
                        const CrosslinkProgress& progress = {});

// The whole pass on this thread through the open database: the titles, the
// files, written into folder. Returns false when aborted (nothing written);
// raises DbError, or FileError when a file cannot be written.
bool WriteCrosslinkFiles(const QString& folder, const CrosslinkProgress& progress = {},
                         const std::function<QString(const Recordset&)>& title = {});

// The data files rendered on a thread of their own, through its own read-only
// connection to the database file, while the exporting thread writes the
// pages. The titles are read before (on the exporting thread, where the
// title rules may ask the main window). The common-name cache of the run
// (CommonNameCache) must outlive it.
class CrosslinkRenderer {
 public:
  CrosslinkRenderer(const QString& databaseFile, CrosslinkPageTitles titles);
  ~CrosslinkRenderer();  // stops the thread and waits for it
  CrosslinkRenderer(const CrosslinkRenderer&) = delete;
  CrosslinkRenderer& operator=(const CrosslinkRenderer&) = delete;

  // Waits for the files, telling progress how far the thread is (started,
  // row) and asking it whether to stop (aborted). nullopt when stopped; the
  // thread's failure is raised here.
  std::optional<std::vector<CrosslinkFile>> wait(const CrosslinkProgress& progress);

 private:
  void stop();

  const QString file_;
  const CrosslinkPageTitles titles_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> total_{-1};
  std::atomic<int> done_{0};
  std::optional<std::vector<CrosslinkFile>> files_;
  std::exception_ptr error_;
  std::thread thread_;
};
