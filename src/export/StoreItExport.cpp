/*
 * Writes the profiles of the open database as one tab-separated text file. ExportStoreIt opens the
 * target first, then walks the profile rows and hands each one to a StoreItWriter, which queries
 * the child tables, gathers the profile's lines in a buffer and returns them to be written as
 * UTF-8. Small helpers keep tabs, double quotes and line breaks in the data from upsetting columns
 * and records. The target takes its final name only after the loop has ended without a stop or a
 * database error.
 */
#include "export/StoreItExport.h"

#include <QDateTime>
#include <QSaveFile>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/AwardQuery.h"
#include "database/ChildRows.h"
#include "database/TitleRules.h"
#include "export/ExportRun.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "platform/SafeFile.h"

// A tab separates fields and a double quote encloses the long ones, so neither may stay inside a
// value. Line breaks are left alone here: quoted() keeps them, cleaned() removes them afterwards.
QString CleanStoreItText(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('"'), QLatin1Char('\''));
  t.replace(QLatin1Char('\t'), QStringLiteral("  "));
  return t;
}

QString BoolToYes(bool flag) { return flag ? QStringLiteral("YES") : QString(); }

namespace {

// A field outside quotes: a line break would end the record, so it becomes a blank.
QString cleaned(const QString& text) {
  QString t = CleanStoreItText(text);
  // The pair goes first; replacing CR and LF singly would turn one Windows line break into two
  // blanks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  t.replace(QLatin1Char('\r'), QLatin1Char(' '));
  t.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return t;
}
QString quoted(const QString& text) { return QLatin1Char('"') + CleanStoreItText(text) + QLatin1Char('"'); }

// A number as the user writes it (the decimal separator of the settings).
QString raw(const QVariant& v) {
  if (v.isNull()) return QString();
  // Only doubles get the separator of the settings: with "," the value 1.85 becomes "1,85".
  // Fifteen significant digits hide binary rounding noise, so 0.1 stays "0.1". Other types go
  // through their text form.
  if (v.typeId() == QMetaType::Double) {
    QString t = QString::number(v.toDouble(), 'g', 15);
    t.replace(QLatin1Char('.'), DecimalSeparator);
    return t;
  }
  return cleaned(v.toString());
}

// The stored date in the long date format; the no-date value is empty.
QString longDate(const QString& stored) {
  // Only the date part is compared, so the no-date value gives an empty field whatever time is
  // stored with it. Text that does not parse as a date gives an empty field too.
  const QDateTime dt = fromDbDate(stored);
  if (!dt.isValid() || dt.date() == noDate().date()) return QString();
  return FormatLongDate(dt.date());
}

// Builds the text of one profile at a time; one instance serves the whole export, with out_ as the
// buffer that line() appends to. It only reads the current row of the recordset it is given and
// never moves it, which is left to the loop in ExportStoreIt.
class StoreItWriter {
 public:
  explicit StoreItWriter(Database& db) : db_(db) {}

  // The lines of one profile.
  QString profile(const Recordset& p) {
    // The buffer still holds the previous profile's lines; without this they would be written
    // again.
    out_.clear();
    const QString id = p.text(QStringLiteral("ProfileID"));
    QString bare = id;
    // Only the exported ID loses the prefix: "Key_123" is written as "123". The queries below go
    // on binding the unchanged id, which is what the tables hold.
    bare.remove(QStringLiteral("Key_"));
    bare = cleaned(bare);
    const DbParams key{id};
    const QString originalTitle = FormatProfileTitle(p, true, false, false);

    QStringList genres;
    for (Recordset rs = OpenChildRows(db_, ChildList::Genres, id); !rs.eof();
         rs.moveNext())
      genres << cleaned(rs.text(QStringLiteral("Genre")));
    QString video;
    {
      Recordset rs = query("SELECT * FROM VideoFormat WHERE ProfileID = ?", key);
      if (!rs.eof()) {
        // The parts are joined by blanks in a fixed order, and the flags do not exclude each
        // other: PAL with LetterBox, F16X9 and a ratio of 1.85 gives "PAL Widescreen Anamorphic
        // 1.85", with the separator of the settings. A profile without a VideoFormat row leaves
        // the field empty.
        video = cleaned(rs.text(QStringLiteral("VideoStandard"))) + QLatin1Char(' ');
        if (rs.boolean(QStringLiteral("LetterBox"))) video += QStringLiteral("Widescreen ");
        if (rs.boolean(QStringLiteral("FullFrame"))) video += QStringLiteral("FullFrame ");
        if (rs.boolean(QStringLiteral("F16X9"))) video += QStringLiteral("Anamorphic ");
        if (rs.boolean(QStringLiteral("PanAndScan"))) video += QStringLiteral("PanAndScan ");
        video += raw(rs.value(QStringLiteral("AspectRatio")));
      }
    }
    QStringList regions;
    for (Recordset rs = OpenChildRows(db_, ChildList::Regions, id); !rs.eof();
         rs.moveNext())
      regions << rs.text(QStringLiteral("Region"));
    QString srp;
    {
      Recordset rs = query("SELECT * FROM SRPInfo WHERE ProfileID = ?", key);
      if (!rs.eof()) {
        srp = raw(rs.value(QStringLiteral("SRPValue")));
        Recordset c = db_.openRecordset(QStringLiteral("SELECT CurrencySymbol FROM Currencies WHERE CurrencyID = ?"),
                                        {rs.text(QStringLiteral("CurrencyID"))});
        // The symbol follows the number after a blank. When the currency is not in the table the
        // number stands alone.
        if (!c.eof()) srp += QLatin1Char(' ') + cleaned(FixEuroSign(c.text(QStringLiteral("CurrencySymbol"))));
      }
    }
    bool colNoNumeric = false;
    const QString colNo = p.text(QStringLiteral("ColNo"));
    // The number column takes numeric text only: "12" is written as it is, while "12a" or an empty
    // value becomes "0".
    colNo.toDouble(&colNoNumeric);

    // The position of each value is its meaning, so a field without a value must still be passed
    // as an empty string. The main line carries the profile ID in the second column and leaves the
    // third empty; the child lines below do the reverse, which ties them to their profile and
    // tells the two kinds apart.
    line({QStringLiteral("TRVCollection"), bare, QString(), cleaned(p.text(QStringLiteral("Title"))),
          cleaned(originalTitle), raw(p.value(QStringLiteral("ProdYear"))),
          cleaned(p.text(QStringLiteral("CountryOfOrigin"))), cleaned(p.text(QStringLiteral("Medium"))),
          raw(p.value(QStringLiteral("Runtime"))), colNoNumeric ? cleaned(colNo) : QStringLiteral("0"),
          cleaned(p.text(QStringLiteral("Description"))), cleaned(p.text(QStringLiteral("ColType"))),
          genres.join(QStringLiteral(", ")), cleaned(p.text(QStringLiteral("Rating"))),
          cleaned(p.text(QStringLiteral("RatingDetails"))), cleaned(p.text(QStringLiteral("CaseType"))),
          quoted(p.text(QStringLiteral("Overview"))), quoted(p.text(QStringLiteral("Notes"))),
          quoted(p.text(QStringLiteral("Eastereggs"))), cleaned(p.text(QStringLiteral("UPC"))),
          cleaned(p.text(QStringLiteral("Locality"))), video, regions.join(QStringLiteral(", ")),
          listField(ChildList::Features, id, "Feature"),
          longDate(p.text(QStringLiteral("Released"))), raw(p.value(QStringLiteral("WishListPriority"))),
          listField(ChildList::Subtitles, id, "Subtitle"), srp,
          cleaned(FormatSortTitle(p, false, false)), cleaned(FormatSortTitle(p, true, false))});

    for (Recordset rs = OpenChildRows(db_, ChildList::Cast, id);
         !rs.eof(); rs.moveNext())
      line({QStringLiteral("Cast"), QString(), bare, cleaned(rs.text(QStringLiteral("Name"))),
            cleaned(rs.text(QStringLiteral("Role"))), BoolToYes(rs.boolean(QStringLiteral("IsUncredited"))),
            BoolToYes(rs.boolean(QStringLiteral("IsVoice")))});
    for (Recordset rs = OpenChildRows(db_, ChildList::Crew, id);
         !rs.eof(); rs.moveNext())
      line({QStringLiteral("Crew"), QString(), bare, cleaned(rs.text(QStringLiteral("Name"))),
            cleaned(rs.text(QStringLiteral("Role")))});
    for (Recordset rs = OpenChildRows(db_, ChildList::Events, id);
         !rs.eof(); rs.moveNext()) {
      // Date and time are formatted apart, because longDate() drops the time; an unreadable time
      // stamp leaves the field empty.
      const QDateTime when = fromDbDate(rs.text(QStringLiteral("EventTimeStamp")));
      const QString stamp = when.isValid() ? longDate(rs.text(QStringLiteral("EventTimeStamp"))) + QLatin1Char(' ') +
                                                 when.time().toString(QStringLiteral("hh:mm"))
                                           : QString();
      line({QStringLiteral("Events"), QString(), bare, stamp, cleaned(rs.text(QStringLiteral("UserID"))),
            cleaned(rs.text(QStringLiteral("EventType"))), quoted(rs.text(QStringLiteral("Comment")))});
    }
    // Awards are looked up by original title and production year, not by profile ID, so two
    // profiles of the same film both get them.
    for (Recordset rs = GetMovieAwards(db_, originalTitle, p.text(QStringLiteral("ProdYear")), false); !rs.eof();
         rs.moveNext())
      line({QStringLiteral("Awards"), QString(), bare, cleaned(rs.text(QStringLiteral("Award"))),
            raw(rs.value(QStringLiteral("Year"))), cleaned(rs.text(QStringLiteral("Category"))),
            BoolToYes(rs.boolean(QStringLiteral("Won"))), cleaned(rs.text(QStringLiteral("Nominee")))});
    for (Recordset rs = query("SELECT * FROM AdditionalInfo WHERE ProfileID = ? ORDER BY InfoName", key); !rs.eof();
         rs.moveNext())
      line({QStringLiteral("Additional Infos"), QString(), bare, cleaned(rs.text(QStringLiteral("InfoName"))),
            quoted(rs.text(QStringLiteral("InfoValue"))), cleaned(rs.text(QStringLiteral("InfoType")))});
    for (Recordset rs = OpenChildRows(db_, ChildList::Audio, id); !rs.eof();
         rs.moveNext())
      line({QStringLiteral("Audio Tracks"), QString(), bare, cleaned(rs.text(QStringLiteral("Language"))),
            cleaned(rs.text(QStringLiteral("Compression"))), cleaned(rs.text(QStringLiteral("Channels")))});
    return out_;
  }

 private:
  Recordset query(const char* sql, const DbParams& key) { return db_.openRecordset(QLatin1String(sql), key); }
  // Joins the fields as they come, without escaping: callers must have cleaned or quoted each
  // value that could hold a tab or a line break.
  void line(const QStringList& fields) {
    out_ += fields.join(QLatin1Char('\t'));
    out_ += QStringLiteral("\r\n");
  }
  // A quoted list, every entry followed by CR LF.
  QString listField(ChildList list, const QString& id, const char* column) {
    // The quotes let the line breaks between entries stand inside one field: entries A and B give
    // a quote, A, CR LF, B, CR LF and a quote. An empty list gives just the two quotes.
    QString t = QStringLiteral("\"");
    for (const QString& value : ChildValues(db_, list, id, QLatin1String(column)))
      t += CleanStoreItText(value) + QStringLiteral("\r\n");
    return t + QLatin1Char('"');
  }

  // Held by reference, so the database must stay open for as long as the writer is in use.
  Database& db_;
  QString out_;
};

void failed(const QString& description) {
  TraceLog(QStringLiteral("ExportStoreIt: ") + description, 1);
  ExportMessage(description, QStringLiteral("ExportStoreIt"));
}

}  // namespace

bool ExportStoreIt(const QString& file) {
  TraceLog(QStringLiteral("ExportStoreIt(") + file + QLatin1Char(')'), 2);
  if (!CurrentDatabase) {
    ExportMessage(QStringLiteral("No open database!"));
    return false;
  }
  // Looked up before the target is opened, so that the report of a stopped export can tell whether
  // a file was there beforehand.
  const bool existed = SomethingAt(file);
  // A target that cannot be written is said before the run starts.
  QSaveFile target;
  if (QString why; !OpenSaveFile(target, file, &why)) {
    failed(Translate(QStringLiteral("The file cannot be written:")) + QLatin1Char(' ') + file + QStringLiteral("\r\n") +
           why);
    return false;
  }
  ExportRun run(Translate(QStringLiteral("Exporting as StoreIt Text File...")));
  try {
    // The total serves the progress display only; the loop below ends with its own recordset, not
    // with this count.
    run.setTotal(CurrentDatabase->scalar(QStringLiteral("SELECT Count(*) AS [Count] FROM Profiles"), {}, 0).toInt());
    // The byte-order mark has to come before the first record, and toUtf8() does not add one.
    target.write("\xEF\xBB\xBF");
    StoreItWriter writer(*CurrentDatabase);
    bool aborted = false;
    for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM Profiles")); !rs.eof();
         rs.moveNext()) {
      // The result is not tested here: QSaveFile remembers a failed write and refuses the later
      // commit.
      target.write(writer.profile(rs).toUtf8());
      // Asked after the profile is written, so a stop that arrives with the last profile still
      // counts as a stop.
      if (run.itemDone()) {
        aborted = true;
        break;
      }
    }
    // Only a whole file replaces the one at the name.
    if (aborted) {
      target.cancelWriting();
      ReportStoppedExport(run, QStringLiteral("ExportStoreIt"), file, existed);
      return false;
    }
    if (QString why; !FinishSaveFile(target, &why)) {
      failed(Translate(QStringLiteral("The file cannot be written:")) + QLatin1Char(' ') + file +
             QStringLiteral("\r\n") + WriteFailureText(file, why));
      return false;
    }
  } catch (const DbError& e) {
    // The target has not been committed at this point, so leaving the function drops what was
    // written to it.
    failed(e.message());
    return false;
  }
  run.finish();
  return true;
}
