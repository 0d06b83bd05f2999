#pragma once
// The two program-wide tables between single characters and XML entity
// texts, and the encoding and decoding built on them. The character
// references 128 to 159 stand for Windows-1252 characters ("&#128;" is the
// euro sign), as the DVD Profiler 2.x files have them.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A dictionary that keeps its insertion order; keys compare exactly.
class EntityTable {
 public:
  void insert(const QString& key, const QString& value);
  bool contains(const QString& key) const { return index_.contains(key); }
  // The value of key; a null string when key is none.
  QString value(const QString& key) const;
  qsizetype size() const { return entries_.size(); }
  // Keys and entries in insertion order.
  QStringList keys() const;
  const QList<QPair<QString, QString>>& entries() const { return entries_; }

 private:
  QList<QPair<QString, QString>> entries_;
  QHash<QString, qsizetype> index_;
};

// Entity text -> character (132 entries).
const EntityTable& EntityToChar();
// Character -> entity text (128 entries); its order is the order in which the
// cast and crew editor offers the special characters.
const EntityTable& CharToEntity();
// Fills both tables (they are also filled on first use); safe to call again.
void InitXMLEntities();

// Element content for the 2.x export: every character that is a key of
// CharToEntity becomes its entity text, then every CR LF becomes
// "&#13;&#10;". Text already holding entities is encoded again.
QString XMLEncode(const QString& text);
// Replaces entity spans ("&" to the next ";", at most 6 characters) that are
// keys of EntityToChar by their characters; other spans stay as they are. A
// character put in is not read again ("&amp;lt;" gives "&lt;").
QString XMLDecodeEntities(const QString& text);
