#pragma once
// The property of an appearances list that holds the order of its last sort (a Qt::SortOrder).
inline constexpr char kAppearancesOrder[] = "trvAppearancesOrder";
// The main window's appearances list (listAppearences): a person's
// appearances (every title crediting any form of the name), the disc profiles
// that hold the shown episode, or the children of the shown box set.
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class frmMain;
class QTreeWidget;

// One appearance row: the title, role, episode title, credited name and
// sort key columns, with the keys and tags the list's readers rely on.
struct AppearanceRow {
  bool isEpisode = false;
  bool isCast = true;
  QString title;         // column 1, tooltip too
  QString tag;           // ProfileID of a movie; EpisodeID of an episode
  QString roleText;      // column 2
  QString seriesId;      // column 2's key (episodes)
  QString episodeTitle;  // column 3
  QString episodeId;     // column 3's key (episodes)
  QString season;        // column 3's tag (episodes)
  QString creditedName;  // column 4
  QString sortKey;       // column 5 (hidden)
};

// The role text of a credit: a cast role with its voice mark, a crew role
// translated, then the uncredited mark; trimmed.
QString AppearanceRoleText(const QString& role, bool isCast, bool isVoice, bool isUncredited);
// Whether a credit's birth year passes the test for the year asked ("0": none stored).
bool BirthYearMatches(const QString& asked, const QVariant& stored);
// Every appearance of the person (name and birth year as text, "0" for
// none), in the order of the queries (the list sorts them by sortKey).
std::vector<AppearanceRow> FindAppearances(const QString& name, const QString& birthYear);

class Appearances : public QObject {
  Q_OBJECT
 public:
  explicit Appearances(frmMain& w);
  void GetAppearances(const QString& name, const QString& birthYear, QTreeWidget* list, bool inMainWindow);
  void GetEpisodeProfiles(const QString& episodeId);
  void GetBoxsetProfiles(const QString& boxSetId);

 private:
  frmMain& w_;
};
