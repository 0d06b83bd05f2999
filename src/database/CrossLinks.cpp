#include "database/CrossLinks.h"

#include <QRegularExpression>

#include "core/Globals.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/FieldText.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

// The common name of the row (alias, birth year), or nullopt without a row.
std::optional<QString> commonNameOfAlias(const QString& alias, int year) {
  Recordset rs = CurrentDb().openRecordset(
      QStringLiteral("SELECT AliasName, CommonName FROM Alias WHERE AliasName = ? AND BirthYear = ?"), {alias, year});
  if (rs.eof()) return std::nullopt;
  return rs.text(QStringLiteral("CommonName"));
}

bool isCommonName(const QString& name, int year) {
  return CurrentDb()
      .scalar(QStringLiteral("SELECT 1 FROM Alias WHERE CommonName = ? AND BirthYear = ? LIMIT 1"), {name, year})
      .isValid();
}

bool isInUse(const QString& name, int year) {
  return CurrentDb()
             .scalar(QStringLiteral("SELECT 1 FROM Alias WHERE AliasName = ? AND BirthYear = ? LIMIT 1"), {name, year})
             .isValid() ||
         isCommonName(name, year);
}

void insertLink(const QString& alias, const QString& common, int year, const QString& comment) {
  CurrentDb().execute(QStringLiteral("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES (?, ?, ?, ?)"),
               {alias, common, year, comment.isNull() ? QString(QLatin1String("")) : comment});
}

void reportLink(const QString& common, const QString& alias) {
  if (progress().IsVisible()) progress().AddSubInfo(common + QStringLiteral(" <- ") + alias);
}

void trace(const QString& message) { TraceLog(message, TraceLevel::Info); }

}  // namespace

void AddAliasLink(const QString& C, const QString& A, int Y, bool silent, const QString& K) {
  if (A.isEmpty() || C.isEmpty() || A == C) return;
  // A name longer than the alias table holds links nothing: a cut name would
  // link another person (the link is left out with a line in the trace).
  for (const char* column : {"AliasName", "CommonName"}) {
    const auto type = ColumnType(QStringLiteral("Alias"), QLatin1String(column));
    if (type && (TextTooLong(A, type->size) || TextTooLong(C, type->size))) {
      TraceLog(QStringLiteral("AddAliasLink: a name longer than %1 characters is not linked: \"%2\" <- \"%3\"")
                   .arg(type->size)
                   .arg(TextCutTo(C, 80), TextCutTo(A, 80)),
               TraceLevel::Error);
      return;
    }
  }

  // The requested common name is itself an alias: link to its common name.
  if (const auto C2 = commonNameOfAlias(C, Y)) {
    if (isInUse(A, Y)) {
      if (!silent) {
        prompts().message(Translate("Invalid Link Entry!") + kCrLf + C + " " +
                              Translate("is already used as an AliasName") + kCrLf +
                              Translate("Therefore it cannot be used as a common name. Link from ") + A + " " +
                              Translate("not imported!"),
                          MsgButtons::OK, MsgIcon::Exclamation, Translate("Invalid Link Entry"));
      }
      trace("Invalid Link Entry: CommonName " + C + " is already used as an AliasName for " + *C2 +
            " and cannot be imported as CommonName for " + A);
      return;
    }
    reportLink(C, A);
    insertLink(A, *C2, Y, K);
    trace("Invalid Link Entry: CommonName " + C + " is already used as an AliasName for " + *C2 +
          " and cannot be imported as CommonName for " + A + ". Linked Alias " + A + " to CommonName " + *C2 +
          " instead.");
    return;
  }

  // The alias is linked already: to this common name (nothing to do) or to another.
  if (const auto C3 = commonNameOfAlias(A, Y)) {
    if (*C3 != C) {
      if (!silent) {
        prompts().message(Translate("Duplicate Link Entry!") + kCrLf + A + " " + Translate("already linked to ") +
                              *C3 + "! " + Translate("Link to") + " " + C + " " + Translate("not imported!"),
                          MsgButtons::OK, MsgIcon::None, QString());
      }
      trace("Invalid Link Entry: Alias " + A + " is already linked to CommonName " + *C3 + ". Link to " + C +
            " not imported");
    }
    return;
  }

  // The alias is a common name: link in reverse. The aliases of the requested
  // common name follow it, so that no common name is left as an alias.
  if (isCommonName(A, Y)) {
    reportLink(C, A);
    Transaction t(CurrentDb());
    insertLink(C, A, Y, K);
    const int moved = CurrentDb().execute(
        QStringLiteral("UPDATE Alias SET CommonName = ? WHERE CommonName = ? AND BirthYear = ? AND AliasName <> ?"),
        {A, C, Y, A});
    t.commit();
    trace("Invalid Link Entry: Alias " + A + " is already used as a CommonName. Imported " + C + " as Alias for " + A +
          " instead");
    if (moved > 0)
      trace("Linked " + QString::number(moved) + " Alias(es) of " + C + " to CommonName " + A + " as well");
    return;
  }

  reportLink(C, A);
  insertLink(A, C, Y, K);
}

QString NameVariant(const QString& name) {
  static const QRegularExpression initials(QStringLiteral("^(\\w\\.)(\\w\\. .+)"));
  static const QRegularExpression junior(QStringLiteral("(.*?),?( [js]r)\\.?$"),
                                         QRegularExpression::CaseInsensitiveOption);
  // Anchored at the start: a title word inside a name ("Tamsir Ali") is no title.
  static const QString kTitles =
      QStringLiteral("sir|lady|madame|capt\\.|lt\\.|captain|mr\\.|miss|mrs\\.|ms\\.|mr|mrs|dr\\.|ssgt\\.|dr|corporal|"
                     "constable|sergeant|reverend|professor|prof\\.|dame|inspector|senator|sen\\.");
  static const QRegularExpression title(QStringLiteral("^(") + kTitles + QStringLiteral(") (.+)"),
                                        QRegularExpression::CaseInsensitiveOption);
  // The title words as written in the file ("capt." for "capt\\.").
  static const QStringList kTitleWords = [] {
    QStringList words = kTitles.split(QLatin1Char('|'));
    for (QString& w : words) w.remove(QLatin1Char('\\'));
    return words;
  }();
  // Most names match none of the three: each expression runs only where the
  // text has what a match needs (a full stop after the first letter; " jr"
  // or " sr" at the end, with a full stop or a final line break after it; a
  // title word before the first blank). Letters beyond ASCII are left to the
  // expressions, whose case rules pair some of them with ASCII letters.
  const auto mayHaveInitials = [](const QString& v) {
    return (v.size() > 1 && v.at(1) == QLatin1Char('.')) ||
           (v.size() > 2 && v.at(0).isHighSurrogate() && v.at(2) == QLatin1Char('.'));
  };
  const auto mayEndJunior = [](QStringView v) {
    // "$" may match before a final line break of any kind.
    if (v.endsWith(u"\r\n")) v.chop(2);
    else if (!v.isEmpty() && QStringView(u"\n\r\x0b\x0c\x85\u2028\u2029").contains(v.back())) v.chop(1);
    if (v.endsWith(QLatin1Char('.'))) v.chop(1);
    if (v.size() < 3 || v.at(v.size() - 3) != QLatin1Char(' ')) return false;
    const char16_t j = v.at(v.size() - 2).unicode(), r = v.back().unicode();
    return (r == u'r' || r == u'R') && (j >= 0x80 || j == u'j' || j == u'J' || j == u's' || j == u'S');
  };
  const auto mayOpenTitle = [](const QString& v) {
    const qsizetype blank = v.indexOf(QLatin1Char(' '));
    if (blank < 1) return false;
    const QStringView word = QStringView(v).left(blank);
    for (QChar c : word)
      if (c.unicode() >= 0x80) return true;
    for (const QString& t : kTitleWords)
      if (word.compare(t, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  QString t = name;
  if (mayHaveInitials(t)) {
    const QRegularExpressionMatch m = initials.match(t);
    if (m.hasMatch()) t = m.captured(1) + QLatin1Char(' ') + m.captured(2);
  }
  if (mayEndJunior(t)) {
    const QRegularExpressionMatch m = junior.match(t);
    if (m.hasMatch()) t = m.captured(1) + QLatin1Char(',') + m.captured(2) + QLatin1Char('.');
  }
  if (mayOpenTitle(t)) {
    const QRegularExpressionMatch m = title.match(t);
    if (m.hasMatch()) t = m.captured(2);
  }
  return t;
}

void AddNameVariants(const QString& name, int birthYear) {
  const QString variant = NameVariant(name);
  if (variant != name) AddAliasLink(variant, name, birthYear, true, QString());
}
