#pragma once
// What the collection import writes for one "DVD" element: the profile's own
// fields and notes tags, then its sections. Internal to the import.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;
class XmlNode;

// The lock names of one profile, read once and tested without regard to
// case. "AudioTracks"/"AudioFormats" and "AdditionalInfo"/"AdditionalInfos"
// are one lock each.
class LockList {
 public:
  void load(Database& db, const QString& profileId);
  bool isLocked(const QString& lockName) const;
  static QString canonical(const QString& lockName);
  // The stored names, each with its other spelling, for the record operations.
  QStringList names() const;
 private:
  QStringList names_;  // canonical
  QStringList raw_;
};

struct ProfileContext {
  const XmlNode* dvd = nullptr;
  QString id;         // the DVD Profiler ID
  QString profileId;  // "Key_" + id
  QString title;
  QString upc;
  QString locality;
  QString md5;
  bool is2x = false;
  bool hasRow = false;       // a stored Profiles row exists
  // Some section table holds rows of the profile (set by ImportProfileSections);
  // when not, the sections have nothing to remove before they write.
  bool sectionRowsStored = true;
  QVariant storedLastEdited;  // its LastEdited
  LockList locks;
  QString medium;  // computed by the field step, used by the video format step
  int valuesCut = 0;  // texts the field step cut to their column's size
};

// The first child element name of e, or nullptr (also for a nullptr e).
const XmlNode* ChildElement(const XmlNode* e, const QString& name);
// Text of the first child element name; def when there is none, and also when
// its text is empty and def is not.
QString ChildText(const XmlNode* e, const QString& name, const QString& def = QString());
// The date rule of the collection file: "T" becomes a blank and the text is
// cut to 19 characters; the stored form of the date, or "no date" (1899-12-30)
// for an empty or unreadable text.
QString XmlDateToDb(const QString& text);

// The profile's fields, its two rating meta values and its notes tags.
void ImportProfileFields(ProfileContext& ctx);
// The sections, in their fixed order, each under its lock.
void ImportProfileSections(ProfileContext& ctx);

// A caption or message through the translation table.
QString ImportText(const QString& text);
