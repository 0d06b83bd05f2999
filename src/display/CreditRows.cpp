/*
 * Turns stored credits, one at a time, into list rows and crew-tree placements. ReadCreditInput
 * copies the current record into a CreditInput, from which Add builds the rows and Place the tree
 * node. Add needs the credits in display order, because a divider sets the indentation and the
 * cast group that later persons use. Cast and crew keep separate levels and row counts, so the two
 * may be mixed in one pass.
 */
#include "display/CreditRows.h"

#include "core/Name.h"
#include "core/Translate.h"
#include "database/CrewMapping.h"
#include "platform/Db.h"

namespace {
QString indent(int level) { return QString(level * 2, QLatin1Char(' ')); }

// The crew role text: the translated role and the uncredited mark.
QString crewRoleText(const CreditInput& c) {
  QString text = Translate(c.role);
  // The blank goes in only after a non-empty role, so a credit without a role reads "(uncredited)"
  // with nothing in front.
  if (c.isUncredited) text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + Translate(QStringLiteral("(uncredited)"));
  return text;
}
}  // namespace

// Three blanks go in front before the last three characters are taken, so an empty position still
// gives three characters.
QString PositionText(const QString& position) { return (QStringLiteral("   ") + position).right(3); }

CreditInput ReadCreditInput(const Recordset& rs, bool isTV) {
  CreditInput c;
  c.isCast = rs.boolean(QStringLiteral("IsCast"));
  c.name = rs.text(QStringLiteral("Name"));
  c.role = rs.text(QStringLiteral("Role"));
  c.isUncredited = rs.boolean(QStringLiteral("IsUncredited"));
  c.isVoice = rs.boolean(QStringLiteral("IsVoice"));
  c.isCreditOnly = rs.boolean(QStringLiteral("IsCreditOnly"));
  // Other profiles leave isRegular false and never ask the recordset for this column.
  if (isTV) c.isRegular = rs.boolean(QStringLiteral("IsRegular"));
  const QVariant year = rs.value(QStringLiteral("BirthYear"));
  c.birthYear = year.isNull() ? QStringLiteral("0") : year.toString();
  c.position = rs.text(QStringLiteral("Position"));
  return c;
}

CreditRowBuilder::CreditRowBuilder(bool isTV, int castRows, int crewRows)
    : isTV_(isTV), castCount_(castRows), crewCount_(crewRows) {}

std::vector<CreditDisplayRow> CreditRowBuilder::Add(const CreditInput& c) {
  std::vector<CreditDisplayRow> out;
  // References, so the changes below write to the state of the credit's own list and leave the
  // other list alone.
  int& level = c.isCast ? castLevel_ : crewLevel_;
  int& count = c.isCast ? castCount_ : crewCount_;
  // Reset before the caption is built: a new group's heading is not indented under a group still
  // open. Other dividers are captioned at the level in force and change it only afterwards.
  if (c.role == QLatin1String("[DivGroup]")) level = 0;
  if (c.role.left(4) == QLatin1String("[Div")) {
    CreditDisplayRow divider;
    divider.kind = CreditDisplayRow::Kind::Divider;
    divider.isCast = c.isCast;
    const QString caption = indent(level) + Translate(c.name);
    // The first row of a list needs no spacer above it. Later on, a divider without a name adds
    // one row with empty text and no spacer.
    if (count == 0) {
      divider.row.text = caption;
    } else if (!c.name.isEmpty()) {
      CreditDisplayRow spacer;
      spacer.kind = CreditDisplayRow::Kind::Spacer;
      spacer.isCast = c.isCast;
      out.push_back(spacer);
      divider.row.text = caption;
    }
    divider.row.tag = c.role;
    divider.toolTip = c.name;
    divider.positionText = PositionText(c.position);
    out.push_back(divider);
    // A group indents the rows after it by one level, which is two blanks. A "[Div" role not named
    // in either branch, such as "[DivTeam]", leaves level and group as they are.
    if (c.role == QLatin1String("[DivGroup]")) {
      level = 1;
      if (c.isCast) castGroup_ = c.name;
    } else if (c.role == QLatin1String("[DivEnd]") || c.role == QLatin1String("[Divider]") ||
               c.role == QLatin1String("[DivEpisode]")) {
      level = 0;
      if (c.isCast) castGroup_.clear();
    }
  } else {
    CreditDisplayRow person;
    person.isCast = c.isCast;
    person.row.text = indent(level) + FormatCreditName(c.name);
    person.row.tag = c.name;
    person.toolTip = c.name;
    QString role, flags;
    auto mark = [&role](const char* m) {
      role += (role.isEmpty() ? QString() : QStringLiteral(" ")) + Translate(QString::fromLatin1(m));
    };
    if (c.isCast) {
      // A role that only repeats the open group's name is left blank. Cast roles are shown as
      // stored, while crew roles are translated.
      role = c.role == castGroup_ ? QString() : c.role;
      // Marks and letters grow in step: role "Narrator" with uncredited and voice set gets both
      // marks in that order and the flags "cv".
      if (c.isUncredited) mark("(uncredited)"), flags += QLatin1Char('c');
      if (c.isVoice) mark("(voice)"), flags += QLatin1Char('v');
      if (c.isCreditOnly) mark("(credit only)"), flags += QLatin1Char('o');
    } else {
      role = crewRoleText(c);
      if (c.isUncredited) flags += QLatin1Char('c');
    }
    if (isTV_ && c.isRegular) {
      flags += QLatin1Char('r');
      person.regular = true;
    }
    person.row.roleText = role;
    person.row.roleTag = c.birthYear;
    person.row.flagsTag = flags;
    person.positionText = PositionText(c.position);
    out.push_back(person);
  }
  // Spacers count too, so a captioned divider in a filled list adds 2. The count moves only here,
  // so the test for an empty list sees earlier credits alone.
  count += static_cast<int>(out.size());
  return out;
}

CrewTreePlacement CreditRowBuilder::Place(const CreditInput& c, bool hideUncategorized) const {
  CrewTreePlacement p;
  if (c.isCast) return p;
  if (c.role.left(4) == QLatin1String("[Div")) {
    if (c.role != QLatin1String("[DivEnd]") && c.role != QLatin1String("[DivGroup]") && c.role != QLatin1String("[DivTeam]")) {
      p.kind = CrewTreePlacement::Kind::Section;
      p.sectionCaption = c.name;
    }
    return p;
  }
  const QString roleText = crewRoleText(c);
  p.tag = c.name + QLatin1Char('|') + c.birthYear;
  p.role = c.role;
  // The lookup uses the stored role, so the display language does not affect the category. A
  // hidden uncategorized credit keeps kind None although tag and role are filled, so kind has to
  // be checked first.
  if (CrewCategories.contains(c.role)) {
    p.kind = CrewTreePlacement::Kind::Person;
    p.category = CrewCategories.value(c.role);
    p.text = FormatCreditName(c.name) + QStringLiteral(" (") + roleText + QLatin1Char(')');
  } else if (!hideUncategorized) {
    p.kind = CrewTreePlacement::Kind::Person;
    p.text = roleText + QStringLiteral(": ") + FormatCreditName(c.name);
  }
  return p;
}
