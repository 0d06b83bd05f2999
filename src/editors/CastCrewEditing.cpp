/*
 * Edits the cast or crew list of a profile or an episode. LoadCreditRows turns stored rows into
 * editor rows, CreditList changes them and tracks the selection, and SaveCreditRows passes them
 * through RowsToStore and replaces the stored list in one transaction. Loading and storing mirror
 * each other: a cast member below a [DivGroup] divider is stored with the group's name as role,
 * which the editor shows as an empty role.
 */
#include "editors/CastCrewEditing.h"

#include <cmath>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "database/AuditHooks.h"
#include "database/CrewMapping.h"
#include "database/CrossLinks.h"
#include "database/FieldText.h"
#include "editors/RecordChecks.h"

namespace {

// Left without its closing bracket so that one prefix test matches [DivEpisode], [DivGroup] and
// [DivEnd].
const QLatin1String kDiv("[Div");
const QLatin1String kDivGroup("[DivGroup]");
// Name and Role are Text(255).
constexpr int kMaxText = 255;

bool isDividerRole(const QString& role) { return role.startsWith(kDiv); }

}  // namespace

// Padding with blanks makes text order agree with number order: "    9" sorts before "   10",
// whereas "9" would sort after "10".
QString PositionText(int position) { return QString::number(position).rightJustified(5, QLatin1Char(' ')); }

// ---- the rows and their operations ----

void CreditList::setRows(std::vector<CreditRow> rows) {
  rows_ = std::move(rows);
  // The selection is an index into rows_, or -1 for none; the operations below keep it in range as
  // rows come and go.
  selected_ = rows_.empty() ? -1 : 0;
}

int CreditList::addNew(const CreditRow& proto) {
  // The new row goes right below the selected one, or to the end without a selection: with row 1
  // of 4 selected it becomes row 2.
  const int at = selected_ >= 0 ? selected_ + 1 : count();
  rows_.insert(rows_.begin() + at, proto);
  selected_ = at;
  return at;
}

int CreditList::takeLoneEmptyOrAddNew(const CreditRow& proto) {
  // A list holding just one blank row reuses that row, and proto is then ignored.
  if (count() == 1 && rows_[0].name.isEmpty() && rows_[0].role.isEmpty()) {
    selected_ = 0;
    return 0;
  }
  return addNew(proto);
}

int CreditList::addDivider(const CreditRow& proto, const QString& caption) {
  const int at = takeLoneEmptyOrAddNew(proto);
  CreditRow& divider = rows_[at];
  divider.dividerTag = true;
  // The caption goes into the role, as that is where loading and storing look for the divider
  // prefix; the name stays as the row had it.
  divider.role = caption;
  // A divider carries no flag.
  divider.uncredited.clear();
  divider.voice.clear();
  divider.regular.clear();
  divider.creditOnly.clear();
  return at;
}

bool CreditList::remove() {
  if (selected_ < 0) return false;
  rows_.erase(rows_.begin() + selected_);
  // The index stays, so the row that moved up becomes selected. Removing the last of three rows
  // (index 2) selects index 1.
  selected_ = rows_.empty() ? -1 : std::min(selected_, count() - 1);
  return true;
}

void CreditList::removeAll() {
  rows_.clear();
  selected_ = -1;
}

bool CreditList::moveUp() {
  if (selected_ <= 0) return false;
  std::swap(rows_[selected_], rows_[selected_ - 1]);
  // The selection follows the moved row, so repeated calls carry the same credit further.
  --selected_;
  return true;
}

bool CreditList::moveDown() {
  if (selected_ < 0 || selected_ >= count() - 1) return false;
  std::swap(rows_[selected_], rows_[selected_ + 1]);
  ++selected_;
  return true;
}

// ---- suggestions ----

QStringList CastRoleSuggestions() {
  return {QStringLiteral("Himself"), QStringLiteral("Herself"), QStringLiteral("Themselves"),
          QStringLiteral("Various"), QStringLiteral("Additional Voices")};
}

QStringList DividerRoleSuggestions() {
  return {QStringLiteral("[DivEpisode]"), QStringLiteral("[DivGroup]"), QStringLiteral("[DivEnd]")};
}

QStringList CrewRoleSuggestions() {
  QStringList out;
  // Offered in the user's language; RowsToStore turns crew roles back before they are stored.
  for (const QString& role : CrewCategories.roles()) out << Translate(role);
  return out;
}

// ---- loading ----

std::vector<CreditRow> LoadCreditRows(const QString& id, bool isEpisode, bool isCast) {
  const QString kind = isCast ? QStringLiteral("IsCast <> 0") : QStringLiteral("IsCast = 0");
  const QString sql =
      isEpisode ? QStringLiteral("SELECT Name, Role, BirthYear, IsUncredited, IsVoice, IsCreditOnly, IsRegular "
                                 "FROM TVCastCrew WHERE EpisodeID = ? AND %1 ORDER BY Position")
                : QStringLiteral("SELECT Name, Role, BirthYear, IsUncredited, IsVoice, IsCreditOnly "
                                 "FROM CastCrew WHERE ProfileID = ? AND %1 ORDER BY Position");
  std::vector<CreditRow> rows;
  // Name of the group the current row belongs to, empty outside one. It depends on reading the
  // rows in Position order.
  QString group;
  const auto x = [](bool on) { return on ? QStringLiteral("X") : QString(); };
  for (Recordset rs = CurrentDb().openRecordset(sql.arg(kind), {id}); !rs.eof(); rs.moveNext()) {
    CreditRow r;
    r.name = rs.text(QStringLiteral("Name"));
    r.birthYear = rs.text(QStringLiteral("BirthYear"));
    QString role = rs.text(QStringLiteral("Role"));
    if (isCast) {
      // A group divider opens a group and any other divider ends it. After a [DivGroup] named
      // "Band", a member stored with role "Band" gets an empty role, while "Singer" stays.
      if (role == kDivGroup) group = r.name;
      else if (isDividerRole(role)) group.clear();
      else if (role == group) role.clear();
    }
    r.role = role;
    r.dividerTag = isDividerRole(role);
    r.uncredited = x(rs.boolean(QStringLiteral("IsUncredited")));
    if (isCast) {
      r.voice = x(rs.boolean(QStringLiteral("IsVoice")));
      r.creditOnly = x(rs.boolean(QStringLiteral("IsCreditOnly")));
    }
    // The profile query does not select IsRegular, so it may be read for episodes alone.
    if (isEpisode) r.regular = x(rs.boolean(QStringLiteral("IsRegular")));
    rows.push_back(std::move(r));
  }
  return rows;
}

// ---- saving ----

int StoredBirthYear(const QString& text) {
  if (!IsNumericText(text)) return 0;
  // Four characters are enough for a year: "19501" gives 1950.
  QString head = text.trimmed().left(4);
  if (DecimalSeparator != QLatin1String(".")) head.replace(DecimalSeparator, QStringLiteral("."));
  // The first four characters may end inside an exponent or after a sign:
  // read the number they begin with.
  while (!head.isEmpty()) {
    bool ok = false;
    const double v = head.toDouble(&ok);
    // The range test comes before the conversion because a larger value would not fit an int. For
    // "12e+5" the head "12e+" fails, as does "12e", and "12" gives 12.
    if (ok) return std::isfinite(v) && std::abs(v) < 1e9 ? static_cast<int>(std::lround(v)) : 0;
    head.chop(1);
  }
  return 0;
}

std::vector<StoredCredit> RowsToStore(const std::vector<CreditRow>& rows, bool isCast) {
  std::vector<StoredCredit> out;
  QString group;
  for (size_t i = 0; i < rows.size(); ++i) {
    const CreditRow& r = rows[i];
    // Crew roles and divider captions may be in the user's language, and the divider tests below
    // need the stored form.
    QString role = ReverseTranslate(r.role);
    if (isCast && !isDividerRole(role)) role = r.role;  // character names are never turned back
    if (isCast) {
      // The reverse of loading: an empty role inside a group becomes the group's trimmed name, and
      // a role typed by the user is kept.
      if (role == kDivGroup) group = r.name.trimmed();
      else if (isDividerRole(role)) group.clear();
      else if (!group.isEmpty() && role.isEmpty()) role = group;
    }
    const bool divider = isDividerRole(role);
    // Dividers pass even without a name. This runs after the group handling, so a skipped row
    // never changes which group is open.
    if (!divider && r.name.isEmpty()) continue;  // a credit without a name
    StoredCredit c;
    c.name = r.name.trimmed();
    c.role = role.trimmed();
    // Counted from the editor row, not from the rows kept: if the second of three rows is skipped,
    // the others get positions 1 and 3, and their order holds.
    c.position = static_cast<int>(i) + 1;
    c.birthYear = StoredBirthYear(r.birthYear);
    // A divider is stored without flags.
    c.uncredited = !divider && IsX(r.uncredited);
    c.voice = !divider && isCast && IsX(r.voice);
    c.creditOnly = !divider && isCast && IsX(r.creditOnly);
    c.regular = !divider && IsX(r.regular);
    c.divider = divider;
    out.push_back(std::move(c));
  }
  return out;
}

namespace {

// Why a row cannot be stored, or "" when it can.
QString tooLong(const StoredCredit& c) {
  // Shortens the quoted text to 40 characters so that the message stays readable.
  const auto name = [](const QString& s) { return TextTooLong(s, 40) ? TextCutTo(s, 40) + QStringLiteral("...") : s; };
  if (TextTooLong(c.name, kMaxText))
    return Translate(QStringLiteral("This name is longer than 255 characters:")) + QLatin1Char('\n') + name(c.name);
  if (TextTooLong(c.role, kMaxText))
    return Translate(QStringLiteral("This role is longer than 255 characters:")) + QLatin1Char('\n') + name(c.role) +
           QStringLiteral(" (") + name(c.name) + QLatin1Char(')');
  return QString();
}

}  // namespace

bool SaveCreditRows(const QString& id, bool isEpisode, bool isCast, const std::vector<CreditRow>& rows,
                    QString& error) {
  error.clear();
  std::vector<StoredCredit> credits;
  try {
    credits = RowsToStore(rows, isCast);
  } catch (const DbError& e) {
    error = e.message();
    return false;
  }
  // Every row is checked before the transaction starts, so one overlong text refuses the whole
  // save with the stored list untouched.
  for (const StoredCredit& c : credits) {
    error = tooLong(c);
    if (!error.isEmpty()) return false;
  }
  const int cast = isCast ? 1 : 0;
  try {
    Database& db = CurrentDb();
    // Delete and inserts belong together: without the transaction, a failing insert would lose the
    // old list. The IsCast condition leaves the crew alone when the cast is saved, and the other
    // way round.
    Transaction t(db);
    if (isEpisode)
      db.executeChecked(QStringLiteral("DELETE FROM TVCastCrew WHERE EpisodeID = ? AND IsCast = ?"), {id, cast});
    else
      db.executeChecked(QStringLiteral("DELETE FROM CastCrew WHERE ProfileID = ? AND IsCast = ?"), {id, cast});
    const QString insert =
        isEpisode ? QStringLiteral("INSERT INTO TVCastCrew (EpisodeID, Name, Role, Position, IsCast, IsUncredited, "
                                   "IsVoice, BirthYear, IsRegular, IsCreditOnly) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  : QStringLiteral("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, IsUncredited, "
                                   "IsVoice, BirthYear, IsCreditOnly) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const StoredCredit& c : credits) {
      // The values must follow the column order of the insert. IsRegular exists for episodes alone
      // and stands before IsCreditOnly, hence the two separate appends.
      DbParams p{id, c.name, c.role, c.position, cast, c.uncredited ? 1 : 0, c.voice ? 1 : 0, c.birthYear};
      if (isEpisode) p.push_back(c.regular ? 1 : 0);
      p.push_back(c.creditOnly ? 1 : 0);
      db.executeChecked(insert, p);
      // A divider's caption is no person's name.
      if (!c.divider) AddNameVariants(c.name, c.birthYear);
    }
    // Clearing MD5 drops the import mark, so the next import rewrites the profile.
    if (!isEpisode)
      db.executeChecked(QStringLiteral("UPDATE Profiles SET LastEdited = ?, MD5 = '' WHERE ProfileID = ?"),
                        {toDbDate(QDateTime::currentDateTime()), id});
    t.commit();
  } catch (const DbError& e) {
    error = RefusalMessage(e, QStringLiteral("SaveCreditRows: "));
    return false;
  }
  // Reached after the commit, so a refused or failed save leaves no audit entry.
  if (isEpisode) AuditEpisodeProfiles(id, QStringLiteral("Edit Episode Credits"));
  else AuditProfile(id, QStringLiteral("Edit Credits"));
  return true;
}

// ---- the series' existing entries ----

std::vector<std::pair<QString, QString>> SeriesCredits(const QString& seriesId, bool isCast) {
  // Each pair of name and role appears once, however many episodes repeat it. Roles come as
  // stored, so a group member carries the group's name here.
  std::vector<std::pair<QString, QString>> out;
  const QString sql = QStringLiteral(
                          "SELECT DISTINCT c.Name, c.Role FROM TVCastCrew c INNER JOIN Episodes e "
                          "ON e.EpisodeID = c.EpisodeID WHERE e.SeriesID = ? AND c.%1 ORDER BY c.Name, c.Role")
                          .arg(isCast ? QStringLiteral("IsCast <> 0") : QStringLiteral("IsCast = 0"));
  for (Recordset rs = CurrentDb().openRecordset(sql, {seriesId}); !rs.eof(); rs.moveNext())
    out.emplace_back(rs.value(0).toString(), rs.value(1).toString());
  return out;
}

QString SeriesOfEpisode(const QString& episodeId) {
  return CurrentDb().scalar(QStringLiteral("SELECT SeriesID FROM Episodes WHERE EpisodeID = ?"), {episodeId}).toString();
}
