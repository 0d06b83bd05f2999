/*
 * Writes the collection, or one profile, as an XML text file in ASCII with CRLF line ends.
 * DvdWriter walks one profile row and its child tables in a fixed element order and hands the
 * lines to ProfilerLineWriter, which converts them to ASCII, buffers them and writes them to a
 * device. ExportProfilerDatabase opens the target, writes the head and then takes the profiles
 * either from worker threads or from a loop on its own thread, both through DvdWriter. The buffer
 * must be flushed before anyone reads or commits the device, and the target is replaced only after
 * the last line.
 */
#include "export/Profiler2Export.h"

#include <QDateTime>
#include <QBuffer>
#include <QIODevice>
#include <QLocale>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Name.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "core/XMLEntities.h"
#include "database/ChildRows.h"
#include "database/CrewMapping.h"
#include "database/FieldText.h"
#include "database/Loans.h"
#include "database/RecordOps.h"
#include "export/ExportRun.h"
#include "export/ParallelExport.h"
#include "export/ProfilerCommon.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "platform/SafeFile.h"

namespace {

// The line as ASCII bytes: every character beyond ASCII becomes a decimal
// character reference of its code point; characters XML cannot carry are
// left out.
void appendAscii(QByteArray& out, const QString& text) {
  // Works on finished lines: ASCII markup passes through as it is, so escaping has to be done
  // before. Anything above it becomes a number, as U+00E9 becomes reference 233.
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = text[i].unicode();
    if (u < 0x80) {
      if (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D) out += char(u);
      continue;
    }
    char32_t cp = u;
    // Two UTF-16 surrogates make one character, so both are read (the ++i) and give one reference:
    // D83D DE00 becomes 128512. A high half without its low half is dropped.
    if (QChar::isHighSurrogate(u)) {
      if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) cp = QChar::surrogateToUcs4(u, text[++i].unicode());
      else continue;
    } else if (QChar::isLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF) {
      continue;
    }
    out += "&#";
    out += QByteArray::number(quint32(cp));
    out += ';';
  }
}

// "#0.00" with "." whatever the locale.
QString money(const QVariant& v) {
  // Null and empty stay empty instead of becoming 0.00, so callers can leave the element out. 19.9
  // becomes 19.90; text that is no number is passed on unchanged.
  if (v.isNull() || v.toString().isEmpty()) return QString();
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? QString::number(d, 'f', 2) : v.toString();
}

// Each pair is the element name in the file and the lock name asked of ProfileLocks; they differ
// for DiscInformation (Discs) and SRP (SRPInfo). The row order is the element order.
const char* const kLockFlags[][2] = {
    {"Entire", "Entire"},       {"Covers", "Covers"},
    {"Title", "Title"},         {"Cast", "Cast"},
    {"Crew", "Crew"},           {"DiscInformation", "Discs"},
    {"Overview", "Overview"},   {"Regions", "Regions"},
    {"Genres", "Genres"},       {"SRP", "SRPInfo"},
    {"Studios", "Studios"},     {"Features", "Features"},
    {"AudioTracks", "AudioTracks"}, {"Subtitles", "Subtitles"},
    {"EasterEggs", "EasterEggs"},   {"RunningTime", "RunningTime"},
    {"ReleaseDate", "ReleaseDate"}, {"ProductionYear", "ProductionYear"},
    {"CaseType", "CaseType"},   {"VideoFormats", "VideoFormats"},
    {"Rating", "Rating"},
};

// Removes the text wherever it occurs in the ID, not only in front; an ID without it comes back
// unchanged.
QString withoutKey(const QString& id) {
  QString s = id;
  s.remove(QStringLiteral("Key_"));
  return s;
}

// Writes the DVD element of one profile. The order of the statements in write() is the order of
// the elements, so moving one changes the file format. Shared look-ups have to outlive the writer,
// which keeps only a pointer to them.
class DvdWriter {
 public:
  // Without the run's look-ups the writer keeps its own.
  DvdWriter(ProfilerLineWriter& out, Database& db, ExportLookups* lookups) : o_(out), db_(db), lookups_(lookups) {
    if (!lookups_) lookups_ = &own_.emplace(db);
  }

  void write(const Recordset& p, bool includeDiscLocation) {
    const QString id = p.text(QStringLiteral("ProfileID"));
    const DbParams key{id};
    o_.open(QStringLiteral("DVD"), 0);
    o_.WriteFieldElementLine(p, QStringLiteral("ProfileID"), 1, QStringLiteral("ID"), withoutKey(id));
    field(p, "UPC");
    o_.WriteFieldElementLine(p, QStringLiteral("ProfileTimeStamp"), 1, QStringLiteral("ProfileTimestamp"));
    field(p, "Title");
    field(p, "SortTitle");
    if (p.text(QStringLiteral("OriginalTitle")) != p.text(QStringLiteral("Title"))) field(p, "OriginalTitle");
    field(p, "Description");

    o_.open(QStringLiteral("Regions"), 1);
    for (Recordset rs = rows(ChildList::Regions, key); !rs.eof(); rs.moveNext())
      o_.WriteFieldElementLine(rs, QStringLiteral("Region"), 2, QString(),
                               rs.text(QStringLiteral("Region")).replace(QLatin1Char('0'), QStringLiteral("All")));
    o_.close(QStringLiteral("Regions"), 1);

    o_.open(QStringLiteral("Discs"), 1);
    for (Recordset rs = rows(ChildList::Discs, key); !rs.eof();
         rs.moveNext()) {
      o_.open(QStringLiteral("Disc"), 2);
      for (const char* f : {"Description", "DiscIDSideA", "LabelSideA", "DiscIDSideB", "LabelSideB"}) field(rs, f, 3);
      field(rs, "DualSided", 3, "False");
      field(rs, "DualLayered", 3, "True");
      field(rs, "Flipper", 3, "False");
      if (includeDiscLocation) {
        field(rs, "Location", 3);
        field(rs, "Slot", 3);
      }
      o_.close(QStringLiteral("Disc"), 2);
    }
    o_.close(QStringLiteral("Discs"), 1);

    o_.WriteFieldElementLine(p, QStringLiteral("ColType"), 1, QStringLiteral("CollectionType"));
    o_.WriteFieldElementLine(p, QStringLiteral("ColNo"), 1, QStringLiteral("CollectionNumber"));
    const ProfileLocks locks(ColumnValues(db_, QStringLiteral("SELECT LockName FROM Locks WHERE ProfileID = ?"), key));
    o_.open(QStringLiteral("Locks"), 1);
    for (const auto& l : kLockFlags) o_.raw(LiteralText(l[0]), locks.flag(LiteralText(l[1]), false), 2);
    o_.close(QStringLiteral("Locks"), 1);
    o_.WriteFieldElementLine(p, QStringLiteral("WishListPriority"), 1, QStringLiteral("WishPriority"));
    field(p, "Rating");
    o_.WriteFieldElementLine(p, QStringLiteral("ProdYear"), 1, QStringLiteral("ProductionYear"));
    field(p, "Released");
    o_.WriteFieldElementLine(p, QStringLiteral("Runtime"), 1, QStringLiteral("RunningTime"));
    field(p, "CaseType");

    list(ChildList::Genres, key, "Genres", "Genre", "Genre");

    {
      // Without a VideoFormat row the elements still appear, with the defaults given here and an
      // empty FormatAspectRatio; the recordset at its end is what triggers them.
      Recordset rs = query("SELECT * FROM VideoFormat WHERE ProfileID = ?", key);
      o_.open(QStringLiteral("Format"), 1);
      o_.WriteFieldElementLine(rs, QStringLiteral("AspectRatio"), 2, QStringLiteral("FormatAspectRatio"));
      o_.WriteFieldElementLine(rs, QStringLiteral("VideoStandard"), 2, QStringLiteral("FormatVideoStandard"), {},
                               QStringLiteral("NTSC"));
      o_.WriteFieldElementLine(rs, QStringLiteral("LetterBox"), 2, QStringLiteral("FormatLetterBox"), {},
                               QStringLiteral("False"));
      o_.WriteFieldElementLine(rs, QStringLiteral("PanAndScan"), 2, QStringLiteral("FormatPanAndScan"), {},
                               QStringLiteral("False"));
      o_.WriteFieldElementLine(rs, QStringLiteral("FullFrame"), 2, QStringLiteral("FormatFullFrame"), {},
                               QStringLiteral("False"));
      o_.WriteFieldElementLine(rs, QStringLiteral("F16X9"), 2, QStringLiteral("Format16X9"), {},
                               QStringLiteral("False"));
      for (const char* f : {"FormatDualSided", "FormatDualLayered", "FormatFlipper"})
        o_.raw(LiteralText(f), QStringLiteral("False"), 2);
      o_.close(QStringLiteral("Format"), 1);
    }

    const QStringList features =
        ChildValues(db_, ChildList::Features, id, QStringLiteral("Feature"));
    o_.open(QStringLiteral("Features"), 1);
    // The 2.x file has 13 of the flags, with the free list after the game.
    for (const ProfilerFeature& f : ProfilerFeatures()) {
      if (!f.in2x) continue;
      o_.raw(LiteralText(f.element), HasRecordValue(features, LiteralText(f.stored), false), 2);
      // FeatureOther has its place right behind FeatureGame, so it depends on ProfilerFeatures()
      // holding that element with in2x set. It is left out when the profile has no further
      // features.
      if (!features.isEmpty() && qstrcmp(f.element, "FeatureGame") == 0) {
        const QString other = GetOtherFeatures(features, false);
        if (!other.isEmpty()) o_.WriteXMLElementLine(QStringLiteral("FeatureOther"), other, 2);
      }
    }
    o_.close(QStringLiteral("Features"), 1);

    list(ChildList::Studios, key, "Studios", "Studio", "Studio");

    {
      // Unlike the other lists, which are written even with no rows, BoxSet is left out altogether
      // when the profile has no children.
      Recordset rs = rows(ChildList::BoxSetContents, key);
      if (!rs.eof()) {
        o_.open(QStringLiteral("BoxSet"), 1);
        for (; !rs.eof(); rs.moveNext())
          o_.WriteFieldElementLine(rs, QStringLiteral("ChildID"), 2, QStringLiteral("BoxSetChild"),
                                   withoutKey(rs.text(QStringLiteral("ChildID"))));
        o_.close(QStringLiteral("BoxSet"), 1);
      }
    }

    o_.open(QStringLiteral("Audio"), 1);
    for (Recordset rs = rows(ChildList::Audio, key); !rs.eof();
         rs.moveNext()) {
      o_.open(QStringLiteral("AudioFormat"), 2);
      o_.WriteFieldElementLine(rs, QStringLiteral("Language"), 3, QStringLiteral("AudioLanguage"));
      o_.WriteFieldElementLine(rs, QStringLiteral("Compression"), 3, QStringLiteral("AudioCompression"));
      o_.WriteFieldElementLine(rs, QStringLiteral("Channels"), 3, QStringLiteral("AudioChannels"));
      o_.close(QStringLiteral("AudioFormat"), 2);
    }
    o_.close(QStringLiteral("Audio"), 1);

    list(ChildList::Subtitles, key, "Subtitles", "Subtitle", "Subtitle");

    o_.open(QStringLiteral("Actors"), 1);
    Recordset actors = rows(ChildList::Cast, key);
    const int iName = actors.requireField(QStringLiteral("Name")), iRole = actors.requireField(QStringLiteral("Role")),
              iUncredited = actors.requireField(QStringLiteral("IsUncredited")),
              iVoice = actors.requireField(QStringLiteral("IsVoice"));
    for (Recordset& rs = actors; !rs.eof(); rs.moveNext()) {
      o_.open(QStringLiteral("Actor"), 2);
      o_.WriteNameElements(rs.text(iName), 3, true);
      QString role = rs.text(iRole);
      // The marks go on before the cut and count toward its 40: a role of 30 characters with the
      // 13 of the uncredited mark comes to 43.
      if (rs.boolean(iUncredited)) role += QStringLiteral(" (uncredited)");
      if (rs.boolean(iVoice)) role += QStringLiteral(" (voice)");
      role = TextCutTo(role, 40);
      if (!role.isEmpty()) o_.WriteXMLElementLine(QStringLiteral("Role"), role, 3);
      o_.close(QStringLiteral("Actor"), 2);
    }
    o_.close(QStringLiteral("Actors"), 1);

    // The mapping is global and loaded on first use. In a threaded export ExportProfilerDatabase
    // loads it before the workers start, so that they find it loaded.
    if (DefaultCrewCategories.isEmpty()) LoadCrewMapping();
    o_.open(QStringLiteral("Credits"), 1);
    Recordset credits = rows(ChildList::Crew, key);
    const int iCrewName = credits.requireField(QStringLiteral("Name")),
              iCrewRole = credits.requireField(QStringLiteral("Role"));
    for (Recordset& rs = credits; !rs.eof(); rs.moveNext()) {
      const QString role = rs.text(iCrewRole);
      // A role without a category has no CreditType to write, so the whole credit is left out.
      if (!DefaultCrewCategories.contains(role)) continue;
      o_.open(QStringLiteral("Credit"), 2);
      o_.WriteNameElements(rs.text(iCrewName), 3, true);
      o_.raw(QStringLiteral("CreditType"), DefaultCrewCategories.value(role), 3);
      o_.WriteFieldElementLine(rs, QStringLiteral("Role"), 3, QStringLiteral("CreditSubtype"));
      o_.close(QStringLiteral("Credit"), 2);
    }
    o_.close(QStringLiteral("Credits"), 1);

    {
      // A profile without a review row gets 0 for each of the four marks. The element name is the
      // column name with Review in front, as Film gives ReviewFilm.
      Recordset rs = query("SELECT * FROM Reviews WHERE ProfileID = ?", key);
      o_.open(QStringLiteral("Review"), 1);
      for (const char* f : {"Film", "Video", "Audio", "Extras"})
        o_.WriteFieldElementLine(rs, QLatin1String(f), 2, QStringLiteral("Review") + QLatin1String(f), {},
                                 QStringLiteral("0"));
      o_.close(QStringLiteral("Review"), 1);
    }

    srp(key);
    purchase(key);
    events(key);
    loan(key);

    o_.open(QStringLiteral("Tags"), 1);
    for (Recordset rs = rows(ChildList::Tags, key); !rs.eof(); rs.moveNext()) {
      o_.open(QStringLiteral("Tag"), 2);
      o_.WriteFieldElementLine(rs, QStringLiteral("TagName"), 3, QStringLiteral("Name"));
      o_.WriteFieldElementLine(rs, QStringLiteral("FullyQualifiedName"), 3);
      o_.close(QStringLiteral("Tag"), 2);
    }
    o_.close(QStringLiteral("Tags"), 1);

    field(p, "Overview");
    field(p, "Notes");
    field(p, "EasterEggs");
    field(p, "LastEdited");
    o_.close(QStringLiteral("DVD"), 0);
  }

 private:
  Recordset query(const char* sql, const DbParams& params) { return db_.openRecordset(LiteralText(sql), params); }
  void field(const Recordset& rs, const char* name, int level = 1, const char* def = nullptr) {
    o_.WriteFieldElementLine(rs, LiteralText(name), level, QString(), QString(), def ? LiteralText(def) : QString());
  }
  // A list element with one element per row from one column.
  Recordset rows(ChildList list, const DbParams& key) { return OpenChildRows(db_, list, key.front().toString()); }
  void list(ChildList list, const DbParams& key, const char* listName, const char* rowName, const char* column) {
    o_.open(LiteralText(listName), 1);
    for (Recordset rs = rows(list, key); !rs.eof(); rs.moveNext())
      o_.WriteFieldElementLine(rs, LiteralText(column), 2, LiteralText(rowName));
    o_.close(LiteralText(listName), 1);
  }

  struct Currency {
    QString symbol, name;
  };
  // The look-up row holds the name at 0 and the symbol at 1. An unknown ID leaves both empty: the
  // amount then stands without a symbol and the name element is left out.
  Currency currency(const QString& id) {
    Currency c;
    if (const QVariantList* row = lookups_->currencies.find(id)) {
      c.symbol = FixEuroSign(LookupText(*row, 1));
      c.name = LookupText(*row, 0);
    }
    return c;
  }

  void srp(const DbParams& key) {
    o_.open(QStringLiteral("SRPInfo"), 1);
    // SRPInfo stays empty without a row or a currency ID. Otherwise symbol and amount are joined
    // into one value, as $ and 19.9 give $19.90.
    Recordset rs = query("SELECT * FROM SRPInfo WHERE ProfileID = ?", key);
    const QString currencyId = rs.eof() ? QString() : rs.text(QStringLiteral("CurrencyID"));
    if (!currencyId.isEmpty()) {
      const Currency c = currency(currencyId);
      const QString amount = money(rs.value(QStringLiteral("SRPValue")));
      if (!amount.isEmpty()) o_.WriteXMLElementLine(QStringLiteral("SRP"), c.symbol + amount, 2);
      o_.WriteFieldElementLine(rs, QStringLiteral("CurrencyID"), 2, QStringLiteral("SRPCurrencyID"));
      if (!c.name.isEmpty()) o_.WriteXMLElementLine(QStringLiteral("SRPCurrencyName"), c.name, 2);
    }
    o_.close(QStringLiteral("SRPInfo"), 1);
  }

  void purchase(const DbParams& key) {
    o_.open(QStringLiteral("PurchaseInfo"), 1);
    Recordset rs = query("SELECT * FROM PurchaseInfo WHERE ProfileID = ?", key);
    const QString currencyId = rs.eof() ? QString() : rs.text(QStringLiteral("CurrencyID"));
    o_.open(QStringLiteral("PurchasePriceInfo"), 2);
    if (currencyId.isEmpty()) {
      o_.close(QStringLiteral("PurchasePriceInfo"), 2);
    } else {
      const Currency c = currency(currencyId);
      // Null when the place is not among the retailers; type and website below both depend on this
      // test. The row holds the type at 0 and the website at 1.
      const QVariantList* retailer = lookups_->retailers.find(rs.text(QStringLiteral("PurchasePlace")));
      const QString amount = money(rs.value(QStringLiteral("Price")));
      if (!amount.isEmpty()) o_.WriteXMLElementLine(QStringLiteral("PurchasePrice"), c.symbol + amount, 3);
      o_.WriteFieldElementLine(rs, QStringLiteral("CurrencyID"), 3, QStringLiteral("PurchasePriceCurrencyID"));
      if (!c.name.isEmpty()) o_.WriteXMLElementLine(QStringLiteral("PurchasePriceCurrencyName"), c.name, 3);
      o_.close(QStringLiteral("PurchasePriceInfo"), 2);
      o_.WriteFieldElementLine(rs, QStringLiteral("PurchaseDate"), 2);
      o_.WriteFieldElementLine(rs, QStringLiteral("PurchasePlace"), 2);
      QString type = retailer ? LookupText(*retailer, 0) : QString();
      if (type == QLatin1String("Online")) type = QStringLiteral("O");
      else if (type == QLatin1String("Local")) type = QStringLiteral("L");
      if (!type.isEmpty()) o_.WriteXMLElementLine(QStringLiteral("PurchPlaceType"), type, 2);
      // As a field line: an empty element without a retailer, nothing for an empty website.
      if (!retailer) o_.WriteXMLElementLine(QStringLiteral("PurchPlaceWebsite"), QString(), 2);
      else if (const QVariant& website = retailer->at(1); !website.isNull())
        if (const QString t = ProfilerFieldText(website, DaoType::dbText, QString(), false); !t.isEmpty())
          o_.WriteXMLElementLine(QStringLiteral("PurchPlaceWebsite"), t, 2);
    }
    o_.close(QStringLiteral("PurchaseInfo"), 1);
  }

  void events(const DbParams& key) {
    o_.open(QStringLiteral("Events"), 1);
    for (Recordset rs = rows(ChildList::Events, key); !rs.eof(); rs.moveNext()) {
      const QString user = rs.text(QStringLiteral("UserID"));
      QString phone, email;
      // The row holds the e-mail address at 0 and the phone number at 1. For an unknown user both
      // stay empty, and their lines are written all the same.
      if (const QVariantList* u = lookups_->users.find(user)) {
        phone = LookupText(*u, 1);
        email = LookupText(*u, 0);
      }
      o_.open(QStringLiteral("Event"), 2);
      o_.open(QStringLiteral("User"), 3);
      o_.WriteNameElements(user, 4, false);
      o_.WriteXMLElementLine(QStringLiteral("PhoneNumber"), phone, 4);
      o_.WriteXMLElementLine(QStringLiteral("EmailAddress"), email, 4);
      o_.close(QStringLiteral("User"), 3);
      o_.WriteFieldElementLine(rs, QStringLiteral("EventType"), 3);
      o_.WriteFieldElementLine(rs, QStringLiteral("EventTimeStamp"), 3, QStringLiteral("Timestamp"));
      o_.close(QStringLiteral("Event"), 2);
    }
    o_.close(QStringLiteral("Events"), 1);
  }

  void loan(const DbParams& key) {
    o_.open(QStringLiteral("LoanInfo"), 1);
    Recordset rs = query("SELECT * FROM LoanInfo WHERE ProfileID = ?", key);
    if (!rs.eof()) {
      const bool overdue = IsLoanOverdue(fromDbDate(rs.text(QStringLiteral("LoanedDue"))), rs.text(QStringLiteral("UserID")),
                                         rs.text(QStringLiteral("ProfileID")));
      o_.WriteFieldElementLine(rs, QStringLiteral("UserID"), 2,
                               overdue ? QStringLiteral("LoanedTo") : QStringLiteral("LoanedToLast"));
      o_.WriteFieldElementLine(rs, QStringLiteral("LoanedDue"), 2);
    }
    o_.close(QStringLiteral("LoanInfo"), 1);
  }

  ProfilerLineWriter& o_;
  Database& db_;
  ExportLookups* lookups_;
  std::optional<ExportLookups> own_;
};

}  // namespace

// ------------------------------------------------------------------ line writers

void ProfilerLineWriter::line(const QString& text) {
  // Callers pass the line without its end. The buffer goes out once it holds 65536 bytes, so the
  // device lags behind until flush().
  appendAscii(buffer_, text);
  buffer_ += "\r\n";
  if (buffer_.size() >= 1 << 16) flush();
}

bool ProfilerLineWriter::flush() {
  // A short write counts as a failure, and a failure stays: later text is dropped unwritten and
  // each later flush() returns false. That lets line() ignore the result, as the last flush()
  // still reports it.
  if (!buffer_.isEmpty() && !failed_) failed_ = out_.write(buffer_) != buffer_.size();
  buffer_.clear();
  return !failed_;
}

// For text that has been through line() in another writer: it already is ASCII with its line ends,
// so nothing is converted.
void ProfilerLineWriter::bytes(QByteArrayView ascii) {
  buffer_ += ascii;
  if (buffer_.size() >= 1 << 16) flush();
}

void ProfilerLineWriter::open(const QString& name, int level) { line(XMLOpenTag(name, level, false)); }
void ProfilerLineWriter::close(const QString& name, int level) { line(XMLCloseTag(name, level, false)); }
void ProfilerLineWriter::raw(const QString& name, const QString& value, int level) {
  line(XMLElementLine(name, value, level, false, false));
}
void ProfilerLineWriter::WriteXMLElementLine(const QString& name, const QString& value, int level) {
  line(XMLElementLine(name, value, level, true, false));
}

QString ProfilerFieldText(const QVariant& value, int fieldType, const QString& name, bool blankFalse) {
  if (value.isNull()) return QString();
  switch (fieldType) {
    case DaoType::dbBoolean:
      if (XMLValueToBool(value)) return QStringLiteral("True");
      return blankFalse ? QString() : QStringLiteral("False");
    case DaoType::dbDouble:
    case DaoType::dbSingle:
      return money(value);
    case DaoType::dbDate: {
      const QDateTime dt = fromDbDate(value.toString());
      QString t = dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toString();
      // Timestamps, known by the element name, keep their full form. Other dates lose a midnight
      // time, so 2004-05-06 00:00:00 becomes 2004-05-06, and the zero date 1899-12-30 then becomes
      // empty.
      if (!name.contains(QLatin1String("timestamp"), Qt::CaseInsensitive)) {
        t.remove(QStringLiteral(" 00:00:00"));
        if (t == QLatin1String("1899-12-30")) t.clear();
      }
      return t;
    }
    default: {
      QString t = value.toString();
      // A CRLF inside a value becomes LF; line() adds its own CRLF only after the whole element.
      t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      return t;
    }
  }
}

void ProfilerLineWriter::WriteFieldElementLine(const Recordset& rs, const QString& fieldName, int level,
                                               const QString& tagName, const QString& value,
                                               const QString& defaultValue, bool blankFalse) {
  const QString name = tagName.isEmpty() ? fieldName : tagName;
  // The default covers a missing row (written even when it is empty) and, further down, empty
  // text. A null column writes nothing: FormatVideoStandard is NTSC without a row, but absent when
  // the row has null.
  if (rs.eof()) {
    line(XMLElementLine(name, defaultValue, level, true, false));
    return;
  }
  if (!value.isEmpty()) {
    WriteXMLElementLine(name, value, level);
    return;
  }
  if (fieldName.isEmpty()) return;
  const int i = rs.fieldIndex(fieldName);
  // A misspelt column stops the export here, though only when there is a row: at the end of the
  // recordset the name is not looked up.
  if (i < 0) throw DbError(QStringLiteral("Unknown field ") + fieldName);
  const QVariant v = rs.value(i);
  if (v.isNull()) return;
  const QString t = ProfilerFieldText(v, rs.fieldType(i), name, blankFalse);
  if (!t.isEmpty()) WriteXMLElementLine(name, t, level);
  else if (!defaultValue.isEmpty()) WriteXMLElementLine(name, defaultValue, level);
}

void ProfilerLineWriter::WriteNameElements(const QString& fullName, int level, bool separateMiddleName) {
  Name n;
  n.SetFullName(fullName);
  QString first = n.FirstName();
  // Name parts Ann and May give two elements, or one FirstName Ann May when the middle name is not
  // kept apart; the joined text then shares one limit of 25. FirstName is written even when empty.
  if (!separateMiddleName && !n.MiddleName().isEmpty()) first += QLatin1Char(' ') + n.MiddleName();
  WriteXMLElementLine(QStringLiteral("FirstName"), TextCutTo(first, 25), level);
  if (separateMiddleName && !n.MiddleName().isEmpty())
    WriteXMLElementLine(QStringLiteral("MiddleName"), TextCutTo(n.MiddleName(), 25), level);
  if (!n.LastName().isEmpty()) WriteXMLElementLine(QStringLiteral("LastName"), TextCutTo(n.LastName(), 25), level);
}

// ------------------------------------------------------------------ the export

namespace {
void traceProfilerRow(bool includeDiscLocation) {
  TraceLog(QStringLiteral("ExportSingleProfilerData(RSExport, oFile, ") + BoolToText(includeDiscLocation) +
               QLatin1Char(')'),
           2);
}

// For the exporting thread: it uses CurrentDatabase and the progress window. Workers call
// DvdWriter directly with their own connection, and WriteRenderedRuns names the titles for them.
void exportProfilerRow(const Recordset& profiles, ProfilerLineWriter& out, bool includeDiscLocation,
                       ExportLookups* lookups) {
  traceProfilerRow(includeDiscLocation);
  if (!CurrentDatabase) throw DbError(QStringLiteral("No open database!"));
  progress().AddInfo(profiles.text(QStringLiteral("Title")), QString());
  DvdWriter(out, *CurrentDatabase, lookups).write(profiles, includeDiscLocation);
}
}  // namespace

// Passes no look-ups, so a DvdWriter builds its own set for this one profile. A loop over many
// profiles does better to share one, as ExportProfilerDatabase does.
void ExportSingleProfilerData(const Recordset& profiles, ProfilerLineWriter& out, bool includeDiscLocation) {
  exportProfilerRow(profiles, out, includeDiscLocation, nullptr);
}

bool ExportProfilerDatabase(const QString& file, const QString& filter) {
  TraceLog(QStringLiteral("ExportProfilerDatabase(") + file + QStringLiteral(", ") + filter + QLatin1Char(')'), 2);
  if (!CurrentDatabase) {
    ExportMessage(QStringLiteral("No open database!"));
    return false;
  }
  const CollectionTypeFilter types = ChooseCollectionTypeFilter(filter);
  if (types.cancelled) return false;

  // Has to be known before the target is opened: the report of a stopped run says whether an older
  // file was kept or none was made.
  const bool existed = SomethingAt(file);
  // A target that cannot be written is said before the run starts.
  QSaveFile target;
  if (QString why; !OpenSaveFile(target, file, &why)) {
    ReportExportFailure(QStringLiteral("ExportProfilerDatabase"), file, why);
    return false;
  }
  // Made after target, so it is destroyed first. An exception from below ends the run and then
  // drops the uncommitted target, which leaves the old file in place.
  ExportRun run(Translate(QStringLiteral("Exporting DVD Profiler Collection...")));
  // The count uses the same condition and parameters as the row query, or the bar would not end at
  // its maximum. types.where follows the table name directly, so it must bring its own leading
  // blank.
  run.setTotal(
      CurrentDatabase->scalar(QStringLiteral("SELECT Count(*) AS [Count] FROM Profiles") + types.where, types.params, 0)
          .toInt());
  ProfilerLineWriter out(target);
  // The declared encoding holds because line() turns everything beyond ASCII into character
  // references.
  out.line(QStringLiteral("<?xml version=\"1.0\" encoding=\"us-ascii\"?>"));
  out.line(QStringLiteral("<!-- Trovalan Version ") + AppVersion + QStringLiteral(" DVD Profiler Collection Export -->"));
  out.line(QStringLiteral("<!-- DVD Profiler Intervocative Software, LLC -->"));
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  out.line(QStringLiteral("<!-- Exported: ") + locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" -->"));
  out.open(QStringLiteral("Collection"), 0);
  bool aborted = false;
  const QString order = types.where + QStringLiteral(" ORDER BY ProfileID");
  if (const int workers = ExportWorkerCount(*CurrentDatabase, run.total()); workers > 0) {
    // The profiles rendered on workers, each line as the loop below writes it;
    // the crew mapping they share is read here, before they start.
    if (DefaultCrewCategories.isEmpty()) LoadCrewMapping();
    // The IDs are read in full before the workers start and fix the order of the file. The
    // renderer lives only in this block, so its threads are joined before target is committed or
    // cancelled.
    ParallelProfileRenderer renderer(
        CurrentDatabase->path(),
        ProfileIdsOf(*CurrentDatabase, QStringLiteral("SELECT ProfileID FROM Profiles ") + order, types.params),
        [](Database& db) -> ChunkRenderer {
          // Each worker has its own look-ups, made on its thread from its connection. The
          // shared_ptr lets the returned std::function be copied and frees them when work() clears
          // it.
          auto own = std::make_shared<ExportLookups>(db);
          return [own](Database& d, const QStringList& ids, RenderedChunk& chunk) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            ProfilerLineWriter lines(buffer);
            RenderProfiles(d, ids, chunk, bytes, 0, [&](const Recordset& rs) {
              traceProfilerRow(true);
              DvdWriter(lines, d, own.get()).write(rs, true);
              // RenderProfiles takes the size of bytes as the end of the profile right after this
              // call. Without the flush the lines would still be in the writer, and a short
              // profile would end where it began.
              lines.flush();
            });
          };
        },
        workers);
    // Goes through out, not straight to target: the head lines may still be in its buffer and have
    // to come first.
    aborted = WriteRenderedRuns(renderer, run, [&out](QByteArrayView bytes) { out.bytes(bytes); });
  } else {
    ExportLookups lookups(*CurrentDatabase);
    for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM Profiles ") + order, types.params);
         !rs.eof(); rs.moveNext()) {
      exportProfilerRow(rs, out, true, &lookups);
      if (run.itemDone()) {
        aborted = true;
        break;
      }
    }
  }
  // Only a whole file replaces the one at the name.
  if (aborted) {
    target.cancelWriting();
    ReportStoppedExport(run, QStringLiteral("ExportProfilerDatabase"), file, existed);
    return false;
  }
  out.close(QStringLiteral("Collection"), 0);
  // The flush must come first, as it brings the last lines into target before that replaces the
  // file. When it fails, FinishSaveFile is not called and why is still empty, so the message comes
  // from target itself.
  if (QString why; !out.flush() || !FinishSaveFile(target, &why)) {
    ReportExportFailure(QStringLiteral("ExportProfilerDatabase"), file, why.isEmpty() ? target.errorString() : why);
    return false;
  }
  // Only now is the run a success; each earlier return after the run began leaves it unfinished.
  run.finish();
  return true;
}
