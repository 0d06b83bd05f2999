#pragma once
// The main window's headshot commands: the headshot picture's clicks (the
// next alternative, a web search when there is no picture), its popup
// "HeadshotTools" (search, download from an address, make the shown
// alternative the primary), its drops (an address or a file stored for the
// selected person), and Tools > "Search for new headshots".
#include <QObject>
#include <QPointer>
#include <QString>

class frmMain;
class QMimeData;

// The selected person of the main window's active credit list: name and
// birth year ("0" or "" for none), from GetCreditNameFromActiveList.
struct SelectedPerson {
  QString name;
  QString birthYear;
  int year() const { return birthYear.toInt(); }
};
SelectedPerson SelectedCreditPerson();

// The image search's address for a credited name: [Main] "URLImageSearch"
// (a host address) + "/images?q=" and the name's words percent-encoded and
// joined by "+"; "" for an empty name or a search address that is no http or
// https address.
QString HeadshotSearchUrl(const QString& name);

// Each acts on the selected person; nothing without one.
void AlternateHeadshot();
void SearchHeadshotOnWeb();
void DownloadHeadshotFromURL();
// pictureShown: whether the headshot picture shows an image. Swaps the shown
// alternative with its primary file and shows the primary; a failed swap is
// told and changes nothing.
void SetHeadshotAsPrimary(bool pictureShown);
// The source a drop carries: its text, else its first file's path, else "".
QString DroppedImageSource(const QMimeData* data);
// Stores a dropped image (DroppedImageSource) for the selected person.
void DropHeadshot(const QString& source);

class HeadshotController : public QObject {
  Q_OBJECT
 public:
  explicit HeadshotController(frmMain* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool pictureShown() const;
  frmMain* window_;
  // The main window's headshot picture; let go of when the window tears down.
  QPointer<class QLabel> picture_;
};
