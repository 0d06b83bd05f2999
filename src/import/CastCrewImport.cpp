#include "import/CastCrewImport.h"

#include <functional>

#include "core/ValueHelpers.h"

#include "core/Globals.h"
#include "core/XMLBasic.h"
#include "core/Trace.h"
#include "database/CrewMapping.h"
#include "database/CrossLinks.h"
#include "platform/Collation.h"
#include "database/DbInfo.h"
#include "database/FieldText.h"
#include "import/ProfileImport.h"

namespace {

struct Credit {
  QString first, middle, last, full;
  QString role;
  QString creditedAs;
  int birthYear = 0;
  QString voice = QStringLiteral("False");
  QString uncredited = QStringLiteral("False");
  QString regular = QStringLiteral("False");
  QString creditOnly = QStringLiteral("False");
  bool divider = false;
  bool hasData = false;

  void rebuildFull() {
    if (middle.isEmpty() && last.isEmpty()) {
      full = first;
      return;
    }
    QString f;
    f.reserve(first.size() + middle.size() + last.size() + 2);
    f += first;
    if (!middle.isEmpty()) f += QLatin1Char(' ') + middle;
    if (!last.isEmpty()) f += QLatin1Char(' ') + last;
    full = std::move(f);
  }
};

QString attr(const XmlNode* e, const QString& name, const QString& def = QString()) {
  return e ? e->attribute(name, def) : def;
}

// The role carries a lower-case mark such as "(voice)" (every mark opens with
// a bracket, so most roles are settled without making a lower-case copy).
bool hasMark(const QString& role, QLatin1String mark) {
  return role.contains(QLatin1Char('(')) && role.toLower().contains(mark);
}

// The element name without a namespace prefix.
QString localName(const QString& name) {
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  return colon < 0 ? name : name.mid(colon + 1);
}

int yearFromText(const QString& text) {
  bool ok = false;
  const int y = text.trimmed().toInt(&ok);
  return ok ? y : 0;
}

// Reads the named attributes of e in one pass over its attributes: each
// target takes the value of the first attribute of its name and keeps what
// it holds when there is none.
struct Wanted {
  QLatin1String name;
  QString* target;
};
template <size_t N>
void readAttributes(const XmlNode* e, const Wanted (&wanted)[N]) {
  bool done[N] = {};
  size_t left = N;
  for (const auto& [name, value] : e->attributes()) {
    for (size_t i = 0; i < N; ++i) {
      if (!done[i] && name.size() == wanted[i].name.size() && name == wanted[i].name) {
        *wanted[i].target = value;
        done[i] = true;
        if (--left == 0) return;
        break;
      }
    }
  }
}

QString dividerRole(const QString& type) {
  if (type == QLatin1String("Episode")) return QStringLiteral("[DivEpisode]");
  if (type == QLatin1String("Group")) return QStringLiteral("[DivGroup]");
  if (type == QLatin1String("Team")) return QStringLiteral("[DivTeam]");
  if (type == QLatin1String("EndDiv")) return QStringLiteral("[DivEnd]");
  return type;
}

void removeUncreditedMarks(QString& role) {
  for (const char* t : {" (uncredited)", " (Uncredited)", " (uncr)", " (uncr.)", " (uncred.)", "(uncredited)"})
    role.remove(QLatin1String(t));
}

// Reads the own (element) form's name children; true when the child was one of them.
bool readOwnName(const QString& tag, const XmlNode* child, Credit& c) {
  if (tag == QLatin1String("FirstName")) c.first = child->textContent();
  else if (tag == QLatin1String("MiddleName")) c.middle = child->textContent();
  else if (tag == QLatin1String("LastName")) c.last = child->textContent();
  else if (tag == QLatin1String("Name")) { c.full = child->textContent(); return true; }
  else return false;
  c.rebuildFull();
  return true;
}

class CreditWriter {
 public:
  CreditWriter(const QString& id, bool isEpisode, bool isCast, bool ownerHasRows, int* cut,
               const std::function<void()>& pump)
      : id_(id), isEpisode_(isEpisode), isCast_(isCast), cut_(cut), pump_(pump) {
    if (!ownerHasRows) return;
    Database& db = CurrentDb();
    if (isEpisode)
      db.execute(QStringLiteral("DELETE FROM TVCastCrew WHERE EpisodeID = ? AND IsCast = ?"), {id, isCast ? 1 : 0});
    else
      db.execute(QStringLiteral("DELETE FROM CastCrew WHERE ProfileID = ? AND IsCast = ?"), {id, isCast ? 1 : 0});
  }

  void write(Credit& c) {
    // Name rule: a credited form becomes an alias of the full name and names the row.
    if (!c.creditedAs.isEmpty()) {
      // Names compare without case in the collection: a credited form that differs only in letter case is the
      // same name, and a link of a name to itself would refuse the alias file it is written to.
      if (compareNoCase(c.full, c.creditedAs) != 0) AddAliasLink(c.full, c.creditedAs, c.birthYear, true, QString());
      c.full = c.creditedAs;
    } else if (!c.divider) {
      AddNameVariants(c.full, c.birthYear);
    }
    // A name or role longer than its column holds is cut, as a profile's fields are (traced and
    // counted); the alias links above leave out a name too long for them.
    c.full = fit(QStringLiteral("Name"), c.full);
    fitRole(c.role);
    const int isCast = isCast_ ? 1 : 0;
    const int voice = isCast_ && FlagFromText(c.voice) ? 1 : 0;
    const int uncredited = FlagFromText(c.uncredited) ? 1 : 0;
    const int creditOnly = isCast_ && FlagFromText(c.creditOnly) ? 1 : 0;
    if (isEpisode_) {
      CurrentDb().execute(
          QStringLiteral("INSERT INTO TVCastCrew (Name, Role, Position, IsCast, IsVoice, IsUncredited, IsRegular, "
                         "IsCreditOnly, BirthYear, EpisodeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {c.full, c.role, position_, isCast, voice, uncredited, FlagFromText(c.regular) ? 1 : 0, creditOnly,
           c.birthYear, id_});
    } else {
      CurrentDb().execute(
          QStringLiteral("INSERT INTO CastCrew (Name, Role, Position, IsCast, IsVoice, IsUncredited, IsCreditOnly, "
                         "BirthYear, ProfileID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {c.full, c.role, position_, isCast, voice, uncredited, creditOnly, c.birthYear, id_});
    }
    ++position_;
    // A long list answers Stop while it is written: the caller counts the
    // credits (pump may throw).
    if (pump_) pump_();
  }

  // Cuts a role to its column (the crew reader before the role joins the crew mapping).
  void fitRole(QString& role) { role = fit(QStringLiteral("Role"), role); }

 private:
  QString fit(const QString& column, const QString& value) {
    return FitToColumn(isEpisode_ ? QStringLiteral("TVCastCrew") : QStringLiteral("CastCrew"), column, value, id_, cut_);
  }

  QString id_;
  bool isEpisode_;
  bool isCast_;
  int* cut_;
  std::function<void()> pump_;
  qint32 position_ = 1;
};

// Adds a crew role that the mapping does not know under its credit type, so
// that the crew tree files it there from now on.
void ExtendCrewMapping(const QString& role, const QString& creditType) {
  if (role.isEmpty() || creditType == QLatin1String("Other") || CrewCategories.contains(role)) return;
  QString mapping = ReadDbInfo(QStringLiteral("CrewMapping"), QString());
  if (!mapping.isEmpty()) mapping += QLatin1Char('|');
  mapping += role + QLatin1Char('=') + creditType;
  TraceLog(QStringLiteral("Added ") + role + QLatin1Char('=') + creditType + QStringLiteral(" to CrewMapString"),
           TraceLevel::Info);
  WriteDbInfo(QStringLiteral("CrewMapping"), mapping, QStringLiteral("Crew role mapping table for crew tree"));
  ParseCrewMapping(mapping);
}

}  // namespace

bool FlagFromText(const QString& text) {
  // The two forms real files carry, without a detour through QVariant.
  if (text == QLatin1String("False") || text.isEmpty()) return false;
  if (text == QLatin1String("True")) return true;
  return ToBoolean(text);
}

void ImportCastList(const XmlNode* node, const QString& id, bool isEpisode, bool& /*ownFormat*/, bool ownerHasRows,
                    int* cut, const std::function<void()>& pump) {
  CreditWriter writer(id, isEpisode, true, ownerHasRows, cut, pump);
  if (!node) return;
  QString group;  // caption of the group the following actors belong to
  for (const auto& n : node->children()) {
    // Text between the members (and what the parser kept of comments and
    // processing instructions) carries no credit: skip it and go on.
    if (!n->isElement()) continue;
    const XmlNode* e = n.get();
    Credit c;
    if (!e->attributes().empty()) {
      const QString kind = localName(e->name());
      if (kind == QLatin1String("Actor")) {
        QString birthYear = QStringLiteral("0");
        const Wanted wanted[] = {{QLatin1String("FirstName"), &c.first},   {QLatin1String("MiddleName"), &c.middle},
                                 {QLatin1String("LastName"), &c.last},     {QLatin1String("Role"), &c.role},
                                 {QLatin1String("CreditedAs"), &c.creditedAs}, {QLatin1String("BirthYear"), &birthYear},
                                 {QLatin1String("Voice"), &c.voice},       {QLatin1String("Uncredited"), &c.uncredited}};
        readAttributes(e, wanted);
        c.rebuildFull();
        if (c.role.isEmpty() && !group.isEmpty()) c.role = group;
        c.birthYear = yearFromText(birthYear);
        c.hasData = true;
      } else if (kind == QLatin1String("Divider")) {
        c.full = attr(e, QStringLiteral("Caption"));
        const QString type = attr(e, QStringLiteral("Type"), QStringLiteral("[Divider]"));
        c.role = dividerRole(type);
        if (type == QLatin1String("Group")) group = c.full;
        else if (type == QLatin1String("EndDiv")) group.clear();
        c.divider = true;
        c.hasData = true;
      }
    } else {
      for (const XmlNode* k : e->childElements()) {
        const QString tag = k->name();
        if (readOwnName(tag, k, c)) {
          c.hasData = true;
        } else if (tag == QLatin1String("Role")) {
          c.hasData = true;
          c.role = k->textContent();
          if (c.role == QLatin1String("[DivGroup]")) {
            group = XMLGetChildText(e, QStringLiteral("Name"));
            c.divider = true;
          } else if (c.role.startsWith(QLatin1String("[Div"))) {
            group.clear();
            c.divider = true;
          } else if (c.role.isEmpty() && !group.isEmpty()) {
            c.role = group;
          }
        } else if (tag == QLatin1String("BirthYear")) {
          c.birthYear = yearFromText(k->textContent());
        } else if (tag == QLatin1String("IsVoice")) {
          c.voice = k->textContent();
        } else if (tag == QLatin1String("IsUncredited")) {
          c.uncredited = k->textContent();
        } else if (tag == QLatin1String("IsRegular")) {
          c.regular = k->textContent();
        } else if (tag == QLatin1String("IsCreditOnly")) {
          c.creditOnly = k->textContent();
        }
      }
    }
    // An element that carries no credit data at all gives no row.
    if (!c.hasData) continue;
    // Role rules of the cast.
    if (hasMark(c.role, QLatin1String("(voice)"))) {
      c.voice = QStringLiteral("True");
      c.role.remove(QLatin1String(" (Voice)"));
      c.role.remove(QLatin1String(" (voice)"));
      c.role.remove(QLatin1String("(voice)"));
    }
    if (hasMark(c.role, QLatin1String("(uncr"))) {
      c.uncredited = QStringLiteral("True");
      removeUncreditedMarks(c.role);
    }
    if (c.role.contains(QLatin1String("(credit only)"))) {
      c.creditOnly = QStringLiteral("True");
      c.role.remove(QLatin1String("(credit only)"));
      c.role = c.role.trimmed();
    }
    writer.write(c);
  }
}

void ImportCrewList(const XmlNode* node, const QString& id, bool isEpisode, bool& /*ownFormat*/, bool ownerHasRows,
                    int* cut, const std::function<void()>& pump) {
  CreditWriter writer(id, isEpisode, false, ownerHasRows, cut, pump);
  if (!node) return;
  for (const auto& n : node->children()) {
    if (!n->isElement()) continue;
    const XmlNode* e = n.get();
    Credit c;
    if (!e->attributes().empty()) {
      const QString kind = localName(e->name());
      if (kind == QLatin1String("Credit")) {
        QString custom, creditType, birthYear = QStringLiteral("0");
        const Wanted wanted[] = {{QLatin1String("FirstName"), &c.first},       {QLatin1String("MiddleName"), &c.middle},
                                 {QLatin1String("LastName"), &c.last},         {QLatin1String("CreditSubtype"), &c.role},
                                 {QLatin1String("CustomRole"), &custom},       {QLatin1String("CreditType"), &creditType},
                                 {QLatin1String("CreditedAs"), &c.creditedAs}, {QLatin1String("BirthYear"), &birthYear}};
        readAttributes(e, wanted);
        c.rebuildFull();
        if (!custom.isEmpty()) c.role = custom;
        if (creditType == QLatin1String("Other") && c.role.contains(QLatin1String(": "))) {
          const QStringList parts = c.role.split(QStringLiteral(": "));
          creditType = parts.value(0);
          c.role = parts.value(1);
        }
        if (hasMark(c.role, QLatin1String("(uncr"))) {
          c.uncredited = QStringLiteral("True");
          removeUncreditedMarks(c.role);
        }
        writer.fitRole(c.role);
        ExtendCrewMapping(c.role, creditType);
        c.birthYear = yearFromText(birthYear);
        c.hasData = true;
      } else if (kind == QLatin1String("Divider")) {
        c.full = attr(e, QStringLiteral("Caption"));
        c.role = dividerRole(attr(e, QStringLiteral("Type"), QStringLiteral("[Divider]")));
        c.divider = true;
        c.hasData = true;
      }
    } else {
      for (const XmlNode* k : e->childElements()) {
        const QString tag = k->name();
        if (readOwnName(tag, k, c)) {
          c.hasData = true;
        } else if (tag == QLatin1String("CreditSubtype")) {
          c.role = k->textContent();
          c.hasData = true;
        } else if (tag == QLatin1String("Role")) {
          c.role = k->textContent();
          if (c.role.startsWith(QLatin1String("[Div"))) c.divider = true;
          c.hasData = true;
        } else if (tag == QLatin1String("BirthYear")) {
          c.birthYear = yearFromText(k->textContent());
        } else if (tag == QLatin1String("IsUncredited")) {
          c.uncredited = k->textContent();
        } else if (tag == QLatin1String("IsRegular")) {
          c.regular = k->textContent();
        }
      }
    }
    if (!c.hasData) continue;
    writer.write(c);
  }
}
