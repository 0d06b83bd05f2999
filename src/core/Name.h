#pragma once
// Person names: splitting a credited name into first, middle and last name,
// the reversed display of the credit lists, the common name of a credited name
// (cross-link table Alias) and the headshot file names.

#include <QString>
#include <QStringList>

class Name {
 public:
  QString FullName() const { return full_; }
  QString FirstName() const { return first_; }
  QString MiddleName() const { return middle_; }
  QString LastName() const { return last_; }
  qint16 BirthYear() const { return birthYear_; }

  // Stores the text as it is and sets the three parts from it.
  void SetFullName(const QString& fullName);
  // Each sets one part and rebuilds the full name from the three parts.
  void SetFirstName(const QString& v);
  void SetMiddleName(const QString& v);
  void SetLastName(const QString& v);
  void SetBirthYear(qint16 y) { birthYear_ = y; }
  // Empties the name and its parts; the birth year stays.
  void Clear();

  // First, middle and last name of a full name joined by "|".
  static QString ParseName(const QString& fullName);

 private:
  void BuildFullName();
  QString full_, first_, middle_, last_;
  qint16 birthYear_ = 0;
};

// The name as the cast and crew lists show it: "Last, First Middle" while the
// main window's "LastName, FirstName MiddleName" view is on, else unchanged.
QString FormatCreditName(const QString& name);

// The common name that the cross-link table gives a credited name (for that
// birth year when it is not 0), else the name itself. Needs an open database.
QString GetCommonName(const QString& name, int birthYear);

// While one lives, GetCommonName answers from the cross-link table read once
// when it was made, not with one query per name: for runs over every credit
// of the collection (the exports), during which the table does not change.
class CommonNameCache {
 public:
  CommonNameCache();
  ~CommonNameCache();
  CommonNameCache(const CommonNameCache&) = delete;
  CommonNameCache& operator=(const CommonNameCache&) = delete;

 private:
  bool owner_ = false;
};

// Headshot files: all in HeadshotFolder, named after the person's common name
// made safe by CleanFileName, "(birth year)" when known, "_n" for alternative n.
QString HeadshotFileName(const QString& commonName, int birthYear, int alternative = 0);
// The paths the headshot display tries, in order: the common name's file, the
// credited name's file, the common name without birth year (when one is
// known); for an alternative the same again for the primary file.
QStringList HeadshotSearchOrder(const QString& creditedName, int birthYear, int alternative = 0);
// The first existing file of HeadshotSearchOrder, or "".
QString FindHeadshotFile(const QString& creditedName, int birthYear, int alternative = 0);
// Where a new image of the person goes: the first free name of the series
// primary, _1, _2, ... (full path).
QString NewHeadshotFile(const QString& creditedName, int birthYear);
// Whether the person has a primary headshot; birthYear as decimal text, "" and
// "0" for none.
bool HeadshotFileExists(const QString& name, const QString& birthYear);
