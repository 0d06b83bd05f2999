#pragma once
// The offline site's person cross-link data: which pages credit each person.
//
// A person is the credit's common name (as the pages link it: GetCommonName
// of the credited name and birth year); people whose names give the same key
// are one entry, their references joined: the pages of the profiles (their
// page names) and of the episodes ("Episodes/" and the page name) that credit
// them, once per credit, in the title order of the lists (the sort title),
// credits of one page together, the episodes after the profiles (by series,
// season and number). Every credit of every profile and episode counts whose
// page the run wrote; divider rows and empty names are left out, and a person
// left without a page has no entry. Each data file, GetCrosslinkFileName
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

// The credited pages (by their references): their titles and their order.
struct CrosslinkPageTitles {
  // profile page name -> title(row) of its Profiles row, else the Title;
  // "Episodes/" + episode page name -> the series' title, ": " and the
  // episode's title (the original titles with originalTitles)
  QHash<QString, QString> titles;
  QHash<QString, int> order;  // reference -> its place in title order
};
// Title order is the order of RealSort, which sortExpr defines (the select-list
// text of HTMLSortExpression; by default the sort title, else the title), as
// the lists order it; the episodes come after the profiles.
CrosslinkPageTitles CrosslinkTitles(Database& db, const std::function<QString(const Recordset&)>& title = {},
                                    const QString& sortExpr = {}, bool originalTitles = false);

// Every credit in db by person, read once (on any thread); the data files are
// made from it for the pages a run wrote.
struct CrosslinkCredits {
  std::vector<QString> keys;   // person -> key
  std::vector<QString> pages;  // page -> reference
  // Each person's pages, once per credit, in credit order: refs[start[p]] up
  // to refs[start[p + 1]].
  std::vector<int> start, refs;
};
// nullopt when aborted. Raises DbError.
std::optional<CrosslinkCredits> ReadCrosslinkCredits(Database& db, const CrosslinkProgress& progress = {});

// One data file: its name in the cross-link folder and its bytes.
struct CrosslinkFile {
  QString name;
  QByteArray bytes;
};

// The data files of the credits, in the order of their names, naming only the
// pages written (a path below the export folder, "Profiles/<page>.html" or
// "Episodes/<page>.html", tells whether the run wrote it); without written,
// every page.
std::vector<CrosslinkFile> MakeCrosslinkFiles(const CrosslinkCredits& credits, const CrosslinkPageTitles& titles,
                                              const std::function<bool(const QString& path)>& written = {});
// ReadCrosslinkCredits and MakeCrosslinkFiles of every page in one.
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

// The credits read on a thread of their own, through its own read-only
// connection to the database file, while the exporting thread writes the
// pages; the files are made from them once the pages are written. The
// common-name cache of the run (CommonNameCache) must outlive it.
class CrosslinkRenderer {
 public:
  explicit CrosslinkRenderer(const QString& databaseFile);
  ~CrosslinkRenderer();  // stops the thread and waits for it
  CrosslinkRenderer(const CrosslinkRenderer&) = delete;
  CrosslinkRenderer& operator=(const CrosslinkRenderer&) = delete;

  // Waits for the credits, telling progress how far the thread is (started,
  // row) and asking it whether to stop (aborted). nullopt when stopped; the
  // thread's failure is raised here.
  std::optional<CrosslinkCredits> wait(const CrosslinkProgress& progress);

 private:
  void stop();

  const QString file_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> total_{-1};
  std::atomic<int> done_{0};
  std::optional<CrosslinkCredits> credits_;
  std::exception_ptr error_;
  std::thread thread_;
};
