#pragma once
// One pass over a credits recordset turned into the rows of the cast and crew
// lists and the placements of the crew tree: texts, tags, flag letters,
// position text, look. Plain data, no widgets; CreditLists puts it on screen.
#include <QString>
#include <vector>

#include "database/CastCrewXML.h"

class Recordset;

// One stored credit as the pass reads it (Null texts "", Null flags false).
struct CreditInput {
  bool isCast = false;
  QString name, role;
  bool isUncredited = false, isVoice = false, isCreditOnly = false, isRegular = false;
  QString birthYear;  // "0" when none
  QString position;
};

struct CreditDisplayRow {
  enum class Kind { Person, Divider, Spacer } kind = Kind::Person;
  bool isCast = false;
  CreditListRow row;     // text, tag, role text and tag, flag letters
  QString toolTip;       // the stored name (persons and dividers)
  QString positionText;  // right-aligned in three characters
  bool regular = false;  // role shown green (an episode regular)
};

// Where a crew row goes in the crew tree.
struct CrewTreePlacement {
  enum class Kind { None, Section, Person } kind = Kind::None;
  QString sectionCaption;  // Section: the divider's stored name
  QString category;        // Person: the category ("" without one)
  QString text;            // Person: the node text
  QString tag;             // Person: name "|" birth year
  QString role;            // Person: the stored role (its place in the mapping)
};

// The rows of one credit: a person row, or a divider (with a spacer before it
// when it is captioned and its list is not empty). The pass state carries the
// indentation levels and the open cast group across calls.
class CreditRowBuilder {
 public:
  // castRows/crewRows: rows the lists hold already (appending fills).
  CreditRowBuilder(bool isTV, int castRows = 0, int crewRows = 0);
  std::vector<CreditDisplayRow> Add(const CreditInput& c);
  // The tree placement of a crew credit (None for cast and for dividers that open no section).
  CrewTreePlacement Place(const CreditInput& c, bool hideUncategorized) const;

 private:
  bool isTV_;
  int castCount_, crewCount_;
  int castLevel_ = 0, crewLevel_ = 0;
  QString castGroup_;
};

// "  7" for 7, "234" for 1234.
QString PositionText(const QString& position);
// Reads the credit from the recordset's current row.
CreditInput ReadCreditInput(const Recordset& rs, bool isTV);
