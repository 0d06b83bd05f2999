/*
 * Turns cast and crew credits into XML, mostly for the clipboard, and builds the XML and the file
 * path for the credits of a whole season. Recordsets become CreditRecord rows first, list panes
 * deliver CreditListRow rows, and both run through a CreditDoc, which fills two parallel elements:
 * a list of entries for exchange and an own element with one plain record per row.
 * IsProfiler3Database picks the layout: 3.x entries carry attributes, 2.x entries carry child
 * elements and get their duplicates merged at the end. Every 3.x entry, the season ones included,
 * takes its element name and attributes from creditEntry.
 */
#include "database/CastCrewXML.h"
#include "database/EpisodeOrder.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QXmlStreamWriter>
#include <functional>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Name.h"
#include "core/Translate.h"
#include "database/ChildRows.h"
#include "database/CrewMapping.h"
#include "database/FieldText.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

#include "core/Files.h"

namespace {

using Attributes = std::vector<std::pair<QString, QString>>;

// Fixed text, unlike the marks in the list builders, which go through Translate. A crew entry has
// no Uncredited attribute, so this suffix on CustomRole is what carries the state.
const QString kUncreditedSuffix = QStringLiteral(" (uncredited)");

// Matches by prefix, so plain "[Divider]" counts as well as the markers that dividerType knows.
bool isDividerRole(const QString& role) { return role.left(4) == QLatin1String("[Div"); }

// An empty result means the divider has no type of its own, as with "[Divider]"; creditEntry then
// leaves the Type attribute out.
QString dividerType(const QString& marker) {
  if (marker == QLatin1String("[DivEpisode]")) return QStringLiteral("Episode");
  if (marker == QLatin1String("[DivGroup]")) return QStringLiteral("Group");
  if (marker == QLatin1String("[DivEnd]")) return QStringLiteral("EndDiv");
  if (marker == QLatin1String("[DivTeam]")) return QStringLiteral("Team");
  return QString();
}

// The element name and attributes of one 3.x entry.
QString creditEntry(const QString& name, const QString& role, const QString& birthYear, bool isCast,
                    bool isUncredited, bool isVoice, bool useCreditedName, Attributes& attrs) {
  // A missing birth year is written as "0", and the same 0 goes into the common name lookup below.
  const QString year = birthYear.isEmpty() ? QStringLiteral("0") : birthYear;
  // Dividers leave before any name handling, so a caption is never looked up or split into name
  // parts. The birth year and the cast, voice and uncredited arguments therefore have no effect on
  // a divider.
  if (isDividerRole(role)) {
    attrs.emplace_back(QStringLiteral("Caption"), TextCutTo(name, 60));
    const QString type = dividerType(role);
    if (!type.isEmpty()) attrs.emplace_back(QStringLiteral("Type"), type);
    return QStringLiteral("Divider");
  }
  QString full = name;
  QString creditedAs;
  // Without useCreditedName the entry is filed under the person's common name, and the name from
  // the row moves to CreditedAs when the two differ. With it, the row's name is kept and
  // CreditedAs stays empty.
  if (!useCreditedName) {
    const QString common = GetCommonName(name, year.toInt());
    if (common != name) {
      full = common;
      creditedAs = name;
    }
  }
  Name n;
  n.SetFullName(full);
  attrs.emplace_back(QStringLiteral("FirstName"), TextCutTo(n.FirstName(), 35));
  attrs.emplace_back(QStringLiteral("MiddleName"), TextCutTo(n.MiddleName(), 25));
  attrs.emplace_back(QStringLiteral("LastName"), TextCutTo(n.LastName(), 25));
  attrs.emplace_back(QStringLiteral("BirthYear"), year);
  if (isCast) {
    attrs.emplace_back(QStringLiteral("Role"), TextCutTo(role, 40));
    attrs.emplace_back(QStringLiteral("CreditedAs"), creditedAs);
    attrs.emplace_back(QStringLiteral("Voice"), BoolToText(isVoice, true));
    attrs.emplace_back(QStringLiteral("Uncredited"), BoolToText(isUncredited, true));
    return QStringLiteral("Actor");
  }
  // A built-in role is its own CreditSubtype and needs CustomRole only to show that it is
  // uncredited. Any other role gets the subtype "Custom", so its text must always go into
  // CustomRole. An uncredited role "Pilot" that is not built in gives CreditSubtype "Custom" and
  // CustomRole "Pilot (uncredited)".
  const bool builtIn = DefaultCrewCategories.contains(role);
  if (builtIn) {
    attrs.emplace_back(QStringLiteral("CreditType"), DefaultCrewCategories.value(role));
    attrs.emplace_back(QStringLiteral("CreditSubtype"), role);
  } else {
    attrs.emplace_back(QStringLiteral("CreditType"), GetCrewCategory(role));
    attrs.emplace_back(QStringLiteral("CreditSubtype"), QStringLiteral("Custom"));
  }
  attrs.emplace_back(QStringLiteral("CreditedAs"), creditedAs);
  if (!builtIn)
    attrs.emplace_back(QStringLiteral("CustomRole"), isUncredited ? role + kUncreditedSuffix : role);
  else if (isUncredited)
    attrs.emplace_back(QStringLiteral("CustomRole"), role + kUncreditedSuffix);
  return QStringLiteral("Credit");
}

}  // namespace

// Gives the entry as a detached node that the caller owns and has to append. The attributes keep
// the order in which creditEntry added them.
std::unique_ptr<XmlNode> AddCreditXMLNode(const QString& name, const QString& role, const QString& birthYear,
                                          bool isCast, bool isUncredited, bool isVoice, bool useCreditedName) {
  Attributes attrs;
  // creditEntry fills attrs while it works out the element name, so this call has to come before
  // the loop that copies the attributes.
  auto e = XmlNode::element(
      creditEntry(name, role, birthYear, isCast, isUncredited, isVoice, useCreditedName, attrs));
  for (const auto& a : attrs) e->setAttribute(a.first, a.second);
  return e;
}

// The streaming twin of AddCreditXMLNode: same element name and attributes, written straight to
// the writer.
void WriteCreditSAXNode(QXmlStreamWriter& writer, const QString& name, const QString& role, const QString& birthYear,
                        bool isCast, bool isUncredited, bool isVoice, bool useCreditedName) {
  Attributes attrs;
  // writeEmptyElement leaves the tag open for attributes, so they must follow at once, before
  // anything else is written.
  writer.writeEmptyElement(
      creditEntry(name, role, birthYear, isCast, isUncredited, isVoice, useCreditedName, attrs));
  for (const auto& a : attrs) writer.writeAttribute(a.first, a.second);
}

// ---------------------------------------------------------------------------
// Merge of duplicates in the 2.x layout

namespace {

// A missing child and an empty one both give an empty string; callers that need the difference ask
// firstChild themselves.
QString childText(const XmlNode* e, const QString& name) {
  const XmlNode* c = e->firstChild(name);
  return c ? c->textContent() : QString();
}

bool isWhitespace(const XmlNode* n) { return n && n->isText() && n->value().trimmed().isEmpty(); }

// Removes an entry together with the indentation in front of it.
void removeEntry(XmlNode* list, XmlNode* entry) {
  // The whitespace goes first, and the entry is then removed by pointer rather than by index,
  // because its index has shifted by one. Leaving the whitespace behind would put a blank line
  // into the output.
  const int i = list->indexOf(entry);
  if (i > 0 && isWhitespace(list->children()[size_t(i) - 1].get())) list->removeChild(list->children()[size_t(i) - 1].get());
  list->removeChild(entry);
}

// Gives an entry an empty "Role" as its last child element, indented like its
// other children.
XmlNode* addEmptyRole(XmlNode* entry) {
  auto role = XmlNode::element(QStringLiteral("Role"));
  const auto& kids = entry->children();
  if (!kids.empty() && isWhitespace(kids.back().get())) {
    // The last child here is the line break in front of the closing tag. Both inserts use the same
    // index: Role lands before that break, then the new indentation lands before Role, giving
    // indentation, Role, closing break.
    const int at = int(kids.size()) - 1;
    XmlNode* r = entry->insertChild(at, std::move(role));
    entry->insertChild(at, XmlNode::text(QStringLiteral("\r\n      ")));
    return r;
  }
  // With no closing whitespace to reuse, the helpers add Role at level 3 and then the break for
  // the entry's closing tag at level 2.
  XmlNode* r = XMLAppendNode(entry, std::move(role), 3);
  XMLIndent(entry, 2);
  return r;
}

}  // namespace

// Works in place and only on a 2.x root, so a 3.x document passes through unchanged. Cast entries
// of one person are joined into the first one with their roles strung together; crew entries are
// dropped only when the CreditSubtype matches too.
void MergeDuplicateCredits(XmlDocument& doc, bool isCast) {
  if (!doc.root) return;
  const QString rootName = isCast ? QStringLiteral("ActorInformation") : QStringLiteral("CreditInformation");
  if (doc.root->name() != rootName) return;
  XmlNode* list = doc.root->firstChild(isCast ? QStringLiteral("Actors") : QStringLiteral("Credits"));
  if (!list) return;
  // Entries in the 3.x layout carry their names in attributes: they are left alone.
  struct Entry {
    XmlNode* node;
    // Set once the node has been taken out of the list; from then on node must not be touched, and
    // both loops check this flag first.
    bool removed;
  };
  std::vector<Entry> entries;
  // Entries of one person (first, middle and last name), in document order.
  QHash<QString, std::vector<int>> people;
  for (XmlNode* e : list->childElements(isCast ? QStringLiteral("Actor") : QStringLiteral("Credit"))) {
    if (!e->attributes().empty()) continue;
    // The zero character keeps the parts apart, so first name "Ann" with last name "Lee" cannot
    // collide with a first name "AnnLee" and no last name.
    const QString person = childText(e, "FirstName") + QChar(0) + childText(e, "MiddleName") + QChar(0) +
                           childText(e, "LastName");
    people[person].push_back(int(entries.size()));
    entries.push_back({e, false});
  }

  const QString keyName = isCast ? QStringLiteral("Role") : QStringLiteral("CreditSubtype");
  // The hash has no fixed order, which does no harm: each index belongs to exactly one person, and
  // removals leave the remaining entries in document order.
  for (const auto& same : std::as_const(people)) {
    // Each entry meets its later duplicates from the last one back; the
    // duplicates of one person never touch another person's entries.
    for (size_t p = 0; p < same.size(); ++p) {
      Entry& e = entries[size_t(same[p])];
      if (e.removed) continue;
      // The role as it stood before any joining. Later duplicates are compared with this value and
      // not with the growing text, so a role equal to the original is not added again.
      const QString key = childText(e.node, keyName);
      for (size_t j = same.size() - 1; j > p; --j) {
        Entry& d = entries[size_t(same[j])];
        if (d.removed) continue;
        bool remove = false;
        if (isCast) {
          XmlNode* eRole = e.node->firstChild(QStringLiteral("Role"));
          if (!eRole) eRole = addEmptyRole(e.node);
          // A duplicate without a Role element is not removed, whereas one with an empty Role
          // element is.
          if (const XmlNode* dRole = d.node->firstChild(QStringLiteral("Role"))) {
            const QString dr = dRole->textContent();
            // Because duplicates are met from the back, roles "A", "B", "C" of one person become
            // "A/C" and then "A/C/B". The limit of 40 is applied after each join, so with long
            // roles it is the earlier duplicates that get lost.
            if (dr != key) eRole->setText(TextCutTo(eRole->textContent() + QLatin1Char('/') + dr, 40));
            remove = true;
          }
        } else {
          remove = childText(d.node, keyName) == key;
        }
        if (remove) {
          removeEntry(list, d.node);
          d.removed = true;
        }
      }
    }
  }
}

// Text that cannot be parsed comes back unchanged. Any other document is serialized anew, even
// when the merge finds nothing to do.
QString MergeDuplicateCredits(const QString& xmlText, bool isCast) {
  auto doc = XMLParse(xmlText);
  if (!doc) return xmlText;
  // The parser reads line breaks as LF: give the indentation its CR LF back.
  std::function<void(XmlNode*)> fix = [&](XmlNode* n) {
    for (const auto& c : n->children()) {
      if (isWhitespace(c.get())) {
        QString v = c->value();
        // Going to LF first keeps an existing CR LF from turning into CR CR LF. Only whitespace
        // nodes are changed, so line breaks inside real text stay as the parser gave them.
        v.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        c->setValue(v);
      } else if (c->isElement()) {
        fix(c.get());
      }
    }
  };
  fix(doc->root.get());
  MergeDuplicateCredits(*doc, isCast);
  return XMLSerialize(*doc);
}

// ---------------------------------------------------------------------------
// Builders of the cast and crew document

std::vector<CreditRecord> ReadCreditRecords(Recordset& rs) {
  std::vector<CreditRecord> out;
  // Not every source query has these two columns. The check is made once, and the && below keeps a
  // missing column from being read; its flag is then false.
  const bool hasCreditOnly = rs.fieldIndex(QStringLiteral("IsCreditOnly")) >= 0;
  const bool hasRegular = rs.fieldIndex(QStringLiteral("IsRegular")) >= 0;
  for (; !rs.eof(); rs.moveNext()) {
    CreditRecord r;
    r.name = rs.text(QStringLiteral("Name"));
    r.role = rs.text(QStringLiteral("Role"));
    const QVariant by = rs.value(QStringLiteral("BirthYear"));
    r.birthYear = by.isNull() ? QString() : by.toString();
    r.isUncredited = XMLValueToBool(rs.value(QStringLiteral("IsUncredited")));
    r.isVoice = XMLValueToBool(rs.value(QStringLiteral("IsVoice")));
    r.isCreditOnly = hasCreditOnly && XMLValueToBool(rs.value(QStringLiteral("IsCreditOnly")));
    r.isRegular = hasRegular && XMLValueToBool(rs.value(QStringLiteral("IsRegular")));
    out.push_back(std::move(r));
  }
  return out;
}

namespace {

// The frame every builder shares: root, "Title", the list and the own element.
struct CreditDoc {
  // Owns the whole tree; list and own are plain pointers into it and are valid only as long as it
  // is.
  XmlDocument doc;
  XmlNode* list = nullptr;
  XmlNode* own = nullptr;
  bool isCast;
  // The state of the Ctrl key, read once when the document is started so that all entries are
  // treated alike even if the key is released meanwhile. The builders pass it on as
  // useCreditedName.
  bool ctrl;

  CreditDoc(bool cast, const QString& title) : isCast(cast) {
    // The root name also steers the merge: MergeDuplicateCredits acts only on the two 2.x names
    // chosen here.
    const QString rootName = IsProfiler3Database ? (cast ? "CastInformation" : "CrewInformation")
                                                 : (cast ? "ActorInformation" : "CreditInformation");
    doc = XmlDocument::withRoot(rootName);
    ctrl = prompts().ctrlHeld();
    XmlNode* root = doc.root.get();
    XMLAddValueNode(root, QStringLiteral("Title"), title, 1, DaoType::dbText, false);
    list = XMLAddNode(root, cast ? QStringLiteral("Actors") : QStringLiteral("Credits"), 1);
    own = XMLAddNode(root, cast ? QStringLiteral("TRVCast") : QStringLiteral("TRVCrew"), 1);
  }

  void addEntry(std::unique_ptr<XmlNode> e) { XMLAppendNode(list, std::move(e), 2); }

  // A 2.x entry: name parts (each when not empty) at level 3.
  XmlNode* addEntry2x(const QString& element, const QString& fullName) {
    XmlNode* e = XMLAddNode(list, element, 2);
    Name n;
    n.SetFullName(fullName);
    XMLAddValueNode(e, QStringLiteral("FirstName"), n.FirstName(), 3, DaoType::dbText, true);
    XMLAddValueNode(e, QStringLiteral("MiddleName"), n.MiddleName(), 3, DaoType::dbText, true);
    XMLAddValueNode(e, QStringLiteral("LastName"), n.LastName(), 3, DaoType::dbText, true);
    return e;
  }

  XmlNode* addRecord() { return XMLAddNode(own, isCast ? QStringLiteral("CastMember") : QStringLiteral("CrewMember"), 2); }

  static void addFlag(XmlNode* rec, const QString& name, bool set) {
    if (set) XMLAddValueNode(rec, name, QStringLiteral("True"), 3, DaoType::dbText, true);
  }
  static void addText(XmlNode* rec, const QString& name, const QString& value, bool skipEmpty) {
    XMLAddValueNode(rec, name, value, 3, DaoType::dbText, skipEmpty);
  }
  // Adds the break before the closing tag, but only if there are children; an empty element stays
  // free of whitespace text.
  static void close(XmlNode* e, int level) {
    if (e->hasChildNodes()) XMLIndent(e, level);
  }

  // Must be the last call. The indentation is completed before the merge, since removeEntry and
  // addEmptyRole work on those whitespace nodes. The merge touches only list, so own still holds a
  // record for each row that was joined away.
  QString finish() {
    close(list, 1);
    close(own, 1);
    XMLIndent(doc.root.get(), 0);
    if (!IsProfiler3Database) MergeDuplicateCredits(doc, isCast);
    return XMLSerialize(doc);
  }
};

// The role of a row of the 2.x crew layout, when it has one.
bool isBuiltInCrewRole(const QString& role) { return !isDividerRole(role) && DefaultCrewCategories.contains(role); }

// Looks the role up directly, so callers test isBuiltInCrewRole first; an unknown role would give
// an empty CreditType.
void addCreditType2x(XmlNode* e, const QString& role) {
  XMLAddValueNode(e, QStringLiteral("CreditType"), DefaultCrewCategories.value(role), 3, DaoType::dbText, false);
  XMLAddValueNode(e, QStringLiteral("CreditSubtype"), role, 3, DaoType::dbText, false);
}

}  // namespace

QString GetCastXML(const std::vector<CreditRecord>& rows, const QString& title, bool isEpisode) {
  CreditDoc d(true, title);
  // Name of the group the loop is in, empty outside one. After a "[DivGroup]" row named "Jury", a
  // member whose role is also "Jury" is written without a role, as the heading already says it.
  // "[DivTeam]" does not end the group.
  QString group;
  for (const CreditRecord& r : rows) {
    QString role = r.role;
    if (IsProfiler3Database) {
      if (role == QLatin1String("[DivGroup]"))
        group = r.name;
      else if (role == QLatin1String("[Divider]") || role == QLatin1String("[DivEnd]") ||
               role == QLatin1String("[DivEpisode]"))
        group.clear();
      if (!group.isEmpty() && role == group) role.clear();
      d.addEntry(AddCreditXMLNode(r.name, role, r.birthYear, true, r.isUncredited, r.isVoice, d.ctrl));
    } else {
      // In this layout the shortened role also goes into the own record below, not just into the
      // entry.
      role = TextCutTo(role, 40);
      XmlNode* e = d.addEntry2x(QStringLiteral("Actor"), r.name);
      XMLAddValueNode(e, QStringLiteral("Role"), role, 3, DaoType::dbText, true);
      CreditDoc::close(e, 2);
    }
    XmlNode* rec = d.addRecord();
    CreditDoc::addText(rec, QStringLiteral("Name"), r.name, false);
    CreditDoc::addText(rec, QStringLiteral("Role"), role, true);
    CreditDoc::addFlag(rec, QStringLiteral("IsUncredited"), r.isUncredited);
    CreditDoc::addFlag(rec, QStringLiteral("IsVoice"), r.isVoice);
    // IsRegular is written for episodes only, even if the rows carry the flag.
    CreditDoc::addFlag(rec, QStringLiteral("IsRegular"), isEpisode && r.isRegular);
    CreditDoc::addFlag(rec, QStringLiteral("IsCreditOnly"), r.isCreditOnly);
    CreditDoc::close(rec, 2);
  }
  return d.finish();
}

QString GetCrewXML(const std::vector<CreditRecord>& rows, const QString& title, bool isEpisode) {
  CreditDoc d(false, title);
  for (const CreditRecord& r : rows) {
    // The 2.x layout has child elements only for built-in roles. Custom roles and dividers take
    // the attribute form even there, and the merge then skips them because they have attributes.
    if (!IsProfiler3Database && isBuiltInCrewRole(r.role)) {
      XmlNode* e = d.addEntry2x(QStringLiteral("Credit"), r.name);
      addCreditType2x(e, r.role);
      CreditDoc::close(e, 2);
    } else {
      d.addEntry(AddCreditXMLNode(r.name, r.role, r.birthYear, false, r.isUncredited, false, d.ctrl));
    }
    XmlNode* rec = d.addRecord();
    CreditDoc::addText(rec, QStringLiteral("Name"), r.name, false);
    CreditDoc::addText(rec, QStringLiteral("Role"), r.role, true);
    CreditDoc::addFlag(rec, QStringLiteral("IsUncredited"), r.isUncredited);
    CreditDoc::addFlag(rec, QStringLiteral("IsRegular"), isEpisode && r.isRegular);
    CreditDoc::close(rec, 2);
  }
  return d.finish();
}

QString GetCastXML(Recordset& rs, const QString& title, bool isEpisode) {
  return GetCastXML(ReadCreditRecords(rs), title, isEpisode);
}

QString GetCrewXML(Recordset& rs, const QString& title, bool isEpisode) {
  return GetCrewXML(ReadCreditRecords(rs), title, isEpisode);
}

namespace {
// Decides on the own record separately from the exchange entry. A row with only a role text gets a
// record but no entry, unless it is a divider; a "[DivEnd]" row counts even with no text at all.
bool givesOwnRecord(const CreditListRow& r) {
  return !r.text.isEmpty() || !r.roleText.isEmpty() || r.tag == QLatin1String("[DivEnd]");
}
}  // namespace

// In a list row a divider keeps its caption in text and its marker in tag, while a person keeps
// the name in tag and the birth year in roleTag. The states are letters in flagsTag: v voice, c
// uncredited, r regular, o credit only.
QString GetCastListXML(const std::vector<CreditListRow>& rows, const QString& title) {
  const QString marks[] = {Translate("(uncredited)"), Translate("(voice)"), Translate("(credit only)")};
  CreditDoc d(true, title);
  for (const CreditListRow& r : rows) {
    const bool divider = r.isDivider();
    const bool voice = r.flagsTag.contains(QLatin1Char('v'));
    const bool uncredited = r.flagsTag.contains(QLatin1Char('c'));
    QString role = r.roleText;
    // The role text on screen includes the translated marks. They are cut out here because the
    // flags already say the same: "Bob (voice)" becomes "Bob" with the voice flag set.
    for (const QString& m : marks)
      if (!m.isEmpty()) role.remove(m);
    role = role.trimmed();
    if (!r.text.isEmpty() || divider) {
      if (IsProfiler3Database) {
        if (divider)
          d.addEntry(AddCreditXMLNode(r.text, r.tag, QStringLiteral("0"), true, uncredited, voice, d.ctrl));
        else
          d.addEntry(AddCreditXMLNode(r.tag, role, r.roleTag, true, uncredited, voice, d.ctrl));
      } else {
        XmlNode* e = d.addEntry2x(QStringLiteral("Actor"), r.tag);
        // Uses the text with its marks, not the cleaned role, since a 2.x entry has no other place
        // for voice or uncredited.
        XMLAddValueNode(e, QStringLiteral("Role"), TextCutTo(r.roleText, 40), 3, DaoType::dbText, true);
        CreditDoc::close(e, 2);
      }
    }
    if (givesOwnRecord(r)) {
      XmlNode* rec = d.addRecord();
      CreditDoc::addText(rec, QStringLiteral("Name"), divider ? r.text : r.tag, false);
      CreditDoc::addText(rec, QStringLiteral("Role"), divider ? r.tag : role, false);
      CreditDoc::addFlag(rec, QStringLiteral("IsVoice"), voice);
      CreditDoc::addFlag(rec, QStringLiteral("IsUncredited"), uncredited);
      CreditDoc::addFlag(rec, QStringLiteral("IsRegular"), r.flagsTag.contains(QLatin1Char('r')));
      CreditDoc::addFlag(rec, QStringLiteral("IsCreditOnly"), r.flagsTag.contains(QLatin1Char('o')));
      CreditDoc::close(rec, 2);
    }
  }
  return d.finish();
}

QString GetCrewListXML(const std::vector<CreditListRow>& rows, const QString& title) {
  const QString uncreditedMark = Translate("(uncredited)");
  CreditDoc d(false, title);
  for (const CreditListRow& r : rows) {
    const bool divider = r.isDivider();
    const QString& role = r.roleText;
    // The test for an empty mark is needed because contains is true for an empty string, which
    // would treat each row as uncredited.
    const bool markedUncredited = !uncreditedMark.isEmpty() && role.contains(uncreditedMark);
    // A crew row marked as uncredited gets no exchange entry; it survives only in the own record
    // below, with the mark removed from its role.
    if (!markedUncredited && (!r.text.isEmpty() || divider)) {
      if (!IsProfiler3Database && isBuiltInCrewRole(role)) {
        XmlNode* e = d.addEntry2x(QStringLiteral("Credit"), r.tag);
        addCreditType2x(e, role);
        CreditDoc::close(e, 2);
      } else if (divider) {
        // A person without a role falls through both branches and gets no entry, since there is
        // nothing to derive a credit type from.
        d.addEntry(AddCreditXMLNode(r.text, r.tag, QStringLiteral("0"), false, false, false, false));
      } else if (!role.isEmpty()) {
        d.addEntry(AddCreditXMLNode(r.tag, role, r.roleTag, false, false, false, d.ctrl));
      }
    }
    if (givesOwnRecord(r)) {
      QString cleaned = role;
      if (!uncreditedMark.isEmpty()) cleaned.remove(uncreditedMark);
      XmlNode* rec = d.addRecord();
      CreditDoc::addText(rec, QStringLiteral("Name"), divider ? r.text : r.tag, false);
      CreditDoc::addText(rec, QStringLiteral("Role"), divider ? r.tag : cleaned.trimmed(), false);
      CreditDoc::addFlag(rec, QStringLiteral("IsUncredited"), r.flagsTag.contains(QLatin1Char('c')));
      CreditDoc::addFlag(rec, QStringLiteral("IsRegular"), r.flagsTag.contains(QLatin1Char('r')));
      CreditDoc::close(rec, 2);
    }
  }
  return d.finish();
}

// ---------------------------------------------------------------------------
// Clipboard

namespace {
void setClipboardText(const QString& text) {
  QClipboard* cb = QGuiApplication::clipboard();
  cb->clear();
  cb->setText(text);
}

// Copies the credits of the current profile or episode. The clipboard is emptied before the
// database is read, so old contents are gone even if reading fails.
void copyCurrent(bool isCast) {
  QGuiApplication::clipboard()->clear();
  const ChildList list = CurrentIDIsEpisode ? (isCast ? ChildList::EpisodeCast : ChildList::EpisodeCrew)
                                            : (isCast ? ChildList::Cast : ChildList::Crew);
  Recordset rs = OpenChildRows(CurrentDb(), list, CurrentID);
  std::vector<CreditRecord> rows = ReadCreditRecords(rs);
  QString title;
  // The title is looked up only when there are credits. Without rows the result is still a
  // complete document, with an empty list and the fixed title "empty".
  if (!rows.empty()) {
    title = CurrentDb()
                .scalar(CurrentIDIsEpisode ? QStringLiteral("SELECT EpisodeTitle AS Title FROM Episodes WHERE EpisodeID = ?")
                                           : QStringLiteral("SELECT Title FROM Profiles WHERE ProfileID = ?"),
                        {CurrentID})
                .toString();
    if (title.isEmpty()) title = Translate("No Title");
  } else {
    title = QStringLiteral("empty");
  }
  setClipboardText(isCast ? GetCastXML(rows, title, CurrentIDIsEpisode) : GetCrewXML(rows, title, CurrentIDIsEpisode));
}
}  // namespace

void CopyCastRecordsToClipboard(Recordset& rs, const QString& title, bool isEpisode) {
  setClipboardText(GetCastXML(rs, title, isEpisode));
}

void CopyCrewRecordsToClipboard(Recordset& rs, const QString& title, bool isEpisode) {
  setClipboardText(GetCrewXML(rs, title, isEpisode));
}

void CopyCastListToClipboard(const std::vector<CreditListRow>& rows, const QString& title) {
  setClipboardText(GetCastListXML(rows, title));
}

void CopyCrewListToClipboard(const std::vector<CreditListRow>& rows, const QString& title) {
  setClipboardText(GetCrewListXML(rows, title));
}

void CopyCastToClipboard() { copyCurrent(true); }
void CopyCrewToClipboard() { copyCurrent(false); }

// ---------------------------------------------------------------------------
// Season credits

std::unique_ptr<XmlNode> GetSeasonCreditsXML(const QString& seriesID, const QString& season, bool useOriginalTitle,
                                             bool isCast, bool separated, bool useCreditedName) {
  // The season document uses the 3.x names and attribute entries whatever IsProfiler3Database
  // says, and it is never merged.
  Database& d = CurrentDb();
  struct Episode {
    QString id, no, title, originalTitle;
  };
  // The episodes are collected first, so this recordset is closed before the loop below opens one
  // for each episode.
  std::vector<Episode> episodes;
  {
    Recordset rs = d.openRecordset(
        QStringLiteral("SELECT EpisodeID, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle FROM Episodes "
                       "WHERE SeriesID = ? AND Season = ? ORDER BY ") +
            EpisodeNumberOrderSql(QStringLiteral("EpisodeNo")) + QStringLiteral(", EpisodeID"),
        {seriesID, season});
    for (; !rs.eof(); rs.moveNext())
      episodes.push_back({rs.text("EpisodeID"), rs.text("EpisodeNo"), rs.text("EpisodeTitle"),
                          rs.text("EpisodeOriginalTitle")});
  }
  const QString divider = GetINIString("Main", "EpisodeDivider", ". ", SettingsFile);
  // Writing the value straight back puts the default into the settings file, where the user can
  // find and change it.
  WriteINIString("Main", "EpisodeDivider", divider, SettingsFile);

  auto root = XmlNode::element(isCast ? QStringLiteral("CastInformation") : QStringLiteral("CrewInformation"));
  XMLAddValueNode(root.get(), QStringLiteral("Title"), season, 0, DaoType::dbText, false);
  XmlNode* list = XMLAddNode(root.get(), isCast ? QStringLiteral("Actors") : QStringLiteral("Credits"), 0);
  XmlNode* own = XMLAddNode(root.get(), isCast ? QStringLiteral("TRVCast") : QStringLiteral("TRVCrew"), 0);
  const QString member = isCast ? QStringLiteral("CastMember") : QStringLiteral("CrewMember");
  const int castFlag = isCast ? 1 : 0;

  auto birthYearText = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };

  // Regulars move into one block ahead of the episodes. DISTINCT folds a regular with equal values
  // in several episodes into one row; a difference in any selected column, Position included,
  // gives another. The block goes into list only, and without regulars its heading is left out
  // too.
  if (separated) {
    Recordset rs = d.openRecordset(
        QStringLiteral("SELECT DISTINCT Name, Role, BirthYear, IsVoice, IsUncredited, Position FROM TVCastCrew "
                       "WHERE EpisodeID IN (SELECT EpisodeID FROM Episodes WHERE SeriesID = ? AND Season = ?) "
                       "AND IsRegular = 1 AND IsCast = ? ORDER BY Position"),
        {seriesID, season, castFlag});
    if (!rs.eof()) {
      XMLAppendNode(list,
                    AddCreditXMLNode(isCast ? QStringLiteral("Main Cast") : QStringLiteral("Main Crew"),
                                     QStringLiteral("[DivEpisode]"), QString(), false, false, false, false),
                    1);
      for (; !rs.eof(); rs.moveNext())
        XMLAppendNode(list,
                      AddCreditXMLNode(rs.text("Name"), rs.text("Role"), birthYearText(rs.value("BirthYear")), isCast,
                                       rs.boolean("IsUncredited"), rs.boolean("IsVoice"), useCreditedName),
                      2);
      XMLIndent(list, 1);
    }
  }

  for (const Episode& ep : episodes) {
    QString title;
    // Each choice falls back on the other title when the preferred one is empty, so the
    // placeholder appears only if both are.
    if (useOriginalTitle)
      title = ep.originalTitle.isEmpty() ? ep.title : ep.originalTitle;
    else
      title = ep.title.isEmpty() ? ep.originalTitle : ep.title;
    if (title.isEmpty()) title = Translate("No title given");
    // One padding zero goes ("01" gives "1"); a number of its own ("0") stays,
    // and an episode without a number is captioned by its title alone.
    QString number = ep.no;
    if (number.size() > 1 && number.startsWith(QLatin1Char('0'))) number.remove(0, 1);
    // With the default divider, number "01" and title "Pilot" give "1. Pilot".
    const QString caption = number.isEmpty() ? title : number + divider + title;

    // The levels only set the indentation: credits at level 2 look nested but are siblings that
    // follow their divider, so the order of appending is what ties them to the episode.
    XMLAppendNode(list, AddCreditXMLNode(caption, "[DivEpisode]", QString(), false, false, false, false), 1);
    XmlNode* divRec = XMLAddNode(own, member, 1);
    XMLAddValueNode(divRec, QStringLiteral("Name"), caption, 2, DaoType::dbText, false);
    XMLAddValueNode(divRec, QStringLiteral("Role"), QStringLiteral("[DivEpisode]"), 2, DaoType::dbText, false);
    XMLIndent(divRec, 1);

    Recordset rs = d.openRecordset(
        QStringLiteral("SELECT Name, Role, BirthYear, IsUncredited, IsVoice, IsRegular FROM TVCastCrew "
                       "WHERE EpisodeID = ? AND IsCast = ? ORDER BY Position"),
        {ep.id, castFlag});
    for (; !rs.eof(); rs.moveNext()) {
      const bool regular = rs.boolean("IsRegular");
      // Regulars already listed in the block at the top are skipped here, but their own record is
      // still written under each episode, so own is complete in both modes.
      if (!(separated && regular))
        XMLAppendNode(list,
                      AddCreditXMLNode(rs.text("Name"), rs.text("Role"), birthYearText(rs.value("BirthYear")), isCast,
                                       rs.boolean("IsUncredited"), rs.boolean("IsVoice"), useCreditedName),
                      2);
      XmlNode* rec = XMLAddNode(own, member, 2);
      XMLAddFieldNode(rec, QStringLiteral("Name"), rs.value("Name"), DaoType::dbText, 3, false);
      XMLAddFieldNode(rec, QStringLiteral("Role"), rs.value("Role"), DaoType::dbText, 3, true);
      XMLAddFieldNode(rec, QStringLiteral("IsUncredited"), rs.value("IsUncredited"), DaoType::dbBoolean, 3, true);
      if (isCast) XMLAddFieldNode(rec, QStringLiteral("IsVoice"), rs.value("IsVoice"), DaoType::dbBoolean, 3, true);
      XMLAddFieldNode(rec, QStringLiteral("IsRegular"), rs.value("IsRegular"), DaoType::dbBoolean, 3, true);
      XMLIndent(rec, 2);
    }
    if (list->hasChildNodes()) XMLIndent(list, 0);
    if (own->hasChildNodes()) XMLIndent(own, 0);
  }
  XMLIndent(root.get(), 0);
  return root;
}

QString GetSeasonCreditsXMLText(const QString& seriesID, const QString& season, bool useOriginalTitle, bool isCast,
                                bool separated, bool useCreditedName) {
  // The builder returns a root even for a season without episodes, so the result can be
  // dereferenced directly.
  return XMLSerialize(*GetSeasonCreditsXML(seriesID, season, useOriginalTitle, isCast, separated, useCreditedName));
}

// Works out the path without creating anything. On failure the result is empty and error, if
// given, gets the message; on success error is left as it was.
std::optional<QString> SeasonCreditsFilePath(const QString& seriesFolder, const QString& season, bool isCast,
                                             QString* error) {
  auto fail = [&](const QString& message) -> std::optional<QString> {
    if (error) *error = message;
    return std::nullopt;
  };
  const std::optional<QString> clean = CleanFileNameChecked(season);
  if (!clean) return fail(QStringLiteral("The season \"%1\" gives no usable file name.").arg(season));
  // Made absolute and cleaned so that the comparison below is between two strings of the same
  // form; a trailing slash or a ".." in seriesFolder would otherwise make equal folders look
  // different.
  const QString folder = QDir::cleanPath(QDir(seriesFolder).absolutePath());
  const QString path =
      QDir::cleanPath(folder + QLatin1Char('/') + *clean + (isCast ? QStringLiteral("_Cast.xml") : QStringLiteral("_Crew.xml")));
  // The file must lie directly in the series folder. For "/tv/Show" and season "1" the cast path
  // is "/tv/Show/1_Cast.xml", whose parent equals folder; a name that still led into another
  // directory would fail here.
  if (QFileInfo(path).absolutePath() != folder)
    return fail(QStringLiteral("The season \"%1\" gives a file outside the series folder.").arg(season));
  return path;
}
