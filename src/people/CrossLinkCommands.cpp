/*
 * Runs the cross-links commands directly against the table Alias, where a row ties an alias name
 * to a common name within one birth year, and rewrites Awards nominees to common names. Nothing is
 * cached: each command reads the table afresh, so a caller has to reload its own lists after a
 * change. Promoting an alias and changing a birth year check first and write inside a transaction
 * afterwards, while the nominee run splits its work over several transactions and reports through
 * the progress window.
 */
#include "people/CrossLinkCommands.h"

#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/FieldText.h"
#include "exchange/AwardFiles.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

constexpr int kAwardNomineeLength = 255;
constexpr int kBatch = 200;

}  // namespace

std::vector<AliasPerson> ListAliasPersons() {
  std::vector<AliasPerson> out;
  // DISTINCT gives one entry per person, however many aliases that person has.
  for (Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT DISTINCT CommonName, BirthYear FROM Alias"));
       !rs.eof(); rs.moveNext())
    out.push_back({rs.text(QStringLiteral("CommonName")), static_cast<int>(rs.integer(QStringLiteral("BirthYear")))});
  return out;
}

QStringList GetAliasNames(const QString& commonName, int birthYear) {
  QStringList out;
  for (Recordset rs = CurrentDb().openRecordset(
           QStringLiteral("SELECT AliasName FROM Alias WHERE CommonName = ? AND BirthYear = ?"), {commonName, birthYear});
       !rs.eof(); rs.moveNext())
    out << rs.text(QStringLiteral("AliasName"));
  return out;
}

void RemoveAliasRow(const QString& aliasName, int birthYear) {
  CurrentDb().execute(QStringLiteral("DELETE FROM Alias WHERE AliasName = ? AND BirthYear = ?"), {aliasName, birthYear});
}

void RemoveAliasPerson(const QString& commonName, int birthYear) {
  CurrentDb().execute(QStringLiteral("DELETE FROM Alias WHERE CommonName = ? AND BirthYear = ?"), {commonName, birthYear});
}

void DeleteAllAliases() { CurrentDb().execute(QStringLiteral("DELETE FROM Alias")); }

std::optional<QString> CommonNameOfAlias(const QString& aliasName, int birthYear) {
  const QVariant v = CurrentDb().scalar(QStringLiteral("SELECT CommonName FROM Alias WHERE AliasName = ? AND BirthYear = ?"),
                                 {aliasName, birthYear});
  // An invalid value means no such row and a null one an empty column; both count as no common
  // name.
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString();
}

std::optional<int> ParseBirthYear(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // toInt alone would accept a sign, so "-5" and "+5" are turned away here. "0071" passes and
  // becomes 71.
  for (QChar c : t)
    if (c < u'0' || c > u'9') return std::nullopt;
  bool ok = false;
  const int y = t.toInt(&ok);
  if (!ok || y > 32767) return std::nullopt;
  return y;
}

bool PromoteAlias(const QString& oldCommon, const QString& newCommon, int birthYear, QString* reason) {
  // Checked before the transaction opens, so a refusal writes nothing. The comparison is exact,
  // including case.
  if (newCommon.isEmpty() || !GetAliasNames(oldCommon, birthYear).contains(newCommon)) {
    if (reason) *reason = tr_("Please select the alias that becomes the common name.");
    return false;
  }
  Database& d = CurrentDb();
  Transaction t(d);
  // The other aliases follow the new common name with their comments.
  d.executeChecked(QStringLiteral("UPDATE Alias SET CommonName = ? WHERE CommonName = ? AND BirthYear = ? AND AliasName <> ?"),
                   {newCommon, oldCommon, birthYear, newCommon});
  // A common name must not stay its own alias, so its old row goes and the next statement adds the
  // reverse link. With Ann Lee having the aliases A. Lee and Annie, promoting A. Lee leaves Annie
  // and Ann Lee as aliases of A. Lee.
  d.executeChecked(QStringLiteral("DELETE FROM Alias WHERE AliasName = ? AND BirthYear = ?"), {newCommon, birthYear});
  d.executeChecked(QStringLiteral("INSERT INTO Alias (AliasName, CommonName, Comment, BirthYear) VALUES (?, ?, '', ?)"),
                   {oldCommon, newCommon, birthYear});
  t.commit();
  return true;
}

bool ChangeAliasBirthYear(const QString& commonName, int oldYear, int newYear, QString* reason) {
  Database& d = CurrentDb();
  // Has to come before the clash query, which would otherwise find the person's own rows and
  // refuse.
  if (oldYear == newYear) return true;
  // Looks for an alias of this person that already has a row in the new year; the move would give
  // that alias two rows for one year.
  const QVariant clash = d.scalar(
      QStringLiteral("SELECT AliasName FROM Alias WHERE BirthYear = ? AND AliasName IN "
                     "(SELECT AliasName FROM Alias WHERE CommonName = ? AND BirthYear = ?) LIMIT 1"),
      {newYear, commonName, oldYear});
  if (clash.isValid()) {
    if (reason)
      *reason = clash.toString() + u' ' + tr_("is already linked with the birth year") + u' ' +
                QString::number(newYear) + QStringLiteral(". ") + tr_("The birth year was not changed.");
    return false;
  }
  // Searches the alias column for the common name: after the move the same name would be both a
  // common name and an alias within one year.
  if (d.scalar(QStringLiteral("SELECT 1 FROM Alias WHERE BirthYear = ? AND AliasName = ?"), {newYear, commonName})
          .isValid()) {
    if (reason)
      *reason = commonName + u' ' + tr_("is already used as an alias with the birth year") + u' ' +
                QString::number(newYear) + QStringLiteral(". ") + tr_("The birth year was not changed.");
    return false;
  }
  Transaction t(d);
  d.executeChecked(QStringLiteral("UPDATE Alias SET BirthYear = ? WHERE CommonName = ? AND BirthYear = ?"),
                   {newYear, commonName, oldYear});
  t.commit();
  return true;
}

NomineeAdjustment AdjustNomineesToCommonNames() {
  const LongJob job(QStringLiteral("AdjustNomineesToCommonNames"));
  NomineeAdjustment r;
  Database& d = CurrentDb();
  struct Item {
    qlonglong rowid;
    QString nominee;
  };
  // All rows are read before the first update, so no recordset is being walked while Awards
  // changes, and the total is known for the progress window.
  std::vector<Item> items;
  for (Recordset rs = d.openRecordset(QStringLiteral("SELECT rowid AS r, Nominee FROM Awards WHERE Nominee <> ''"));
       !rs.eof(); rs.moveNext())
    items.push_back({rs.integer(QStringLiteral("r")), rs.text(QStringLiteral("Nominee"))});
  r.total = static_cast<int>(items.size());
  if (r.total == 0) return r;

  const QString of = QStringLiteral("/") + QString::number(r.total);
  progress().Show(tr_("Checking Nominees..."), false);
  progress().SetLabel(QStringLiteral("0") + of);
  progress().SetMax(r.total);
  progress().SetValue(0);
  progress().Pump();

  // Held by pointer so that the loop can replace it after each batch.
  auto t = std::make_unique<Transaction>(d);
  int step = 0;
  for (const Item& item : items) {
    try {
      const QString now = SetCommonNameForNominees(item.nominee);
      if (now != item.nominee) {
        if (TextTooLong(now, kAwardNomineeLength)) {
          ++r.tooLong;
          TraceLog(QStringLiteral("\"") + item.nominee + QStringLiteral("\" not adjusted: \"") + now +
                       QStringLiteral("\" is longer than 255 characters"),
                   TraceLevel::Info);
        } else {
          // Counted only after the update returns, so a row whose update throws is not reported as
          // adjusted.
          d.executeChecked(QStringLiteral("UPDATE Awards SET Nominee = ? WHERE rowid = ?"), {now, item.rowid});
          TraceLog(u'"' + item.nominee + QStringLiteral("\" -> \"") + now + u'"', TraceLevel::Info);
          ++r.adjusted;
        }
      }
    } catch (const DbError& e) {
      // An error costs just its own row: it is logged, the row appears in neither count and the
      // loop goes on.
      TraceLog(QStringLiteral("cbAdjustAwardData_Click: ") + e.message(), TraceLevel::Error);
    }
    ++step;
    if (step % kBatch == 0) {
      // The commit must come first, because the new Transaction is constructed before the
      // assignment destroys the old one. With 450 rows, commits follow rows 200 and 400, and the
      // one after the loop takes the last 50.
      t->commit();
      t = std::make_unique<Transaction>(d);
    }
    // Pumping lets the window notice that it was closed. The flag is tested before the calls
    // below, so a closed window gets no further value or label.
    progress().Pump();
    if (ProgressAborted) {
      r.stopped = true;
      break;
    }
    progress().SetValue(step);
    progress().SetLabel(QString::number(step) + of);
  }
  // Also reached after a stop, so the rows of the unfinished batch are kept.
  t->commit();
  if (r.stopped) return r;
  progress().Close();
  QString text = tr_("Adjusted") + u' ' + QString::number(r.adjusted) + u' ' + tr_("Nominee entries");
  if (r.tooLong > 0)
    text += QStringLiteral("\r\n") + QString::number(r.tooLong) + u' ' +
            tr_("entries were left unchanged: with common names they would be longer than 255 characters");
  prompts().message(text);
  return r;
}
