#pragma once
// The skin editor's writing aid: every skin tag it offers and the attributes
// of each tag with their default values, and the texts that inserting them
// puts into a skin. This is not the renderer's list of tags: the renderer
// knows names the catalogue does not offer, and renders an unknown name empty.
#include <QList>
#include <QString>

struct SkinCatalogueTag {
  QString name;
  bool own = false;  // a TRV tag of this program; else a DP tag
};
struct SkinCatalogueAttribute {
  QString name;
  QString defaultValue;
};

// The tags in the order the editor lists them: 77 DP and 20 TRV tags.
const QList<SkinCatalogueTag>& SkinCatalogueTags();
// The attributes of a tag name (exact, case-sensitive) in list order; empty
// for a name without attributes or one the catalogue does not know.
QList<SkinCatalogueAttribute> SkinCatalogueAttributes(const QString& tagName);

// <DP NAME="TITLE"> or <TRV NAME="CUSTOM_TITLE">.
QString SkinTagInsertion(const SkinCatalogueTag& tag);
// ShowTitle="YES".
QString SkinAttributeInsertion(const SkinCatalogueAttribute& attribute);

// An attribute put into a skin text: a blank and the insertion go in at
// insertAt (insertPos kept inside the text); the selection then holds its
// value, between the first double quote at or after insertAt in the new text
// and the next one (an empty value leaves the caret between the quotes).
struct SkinTextEdit {
  QString text;      // the whole new text
  int insertAt = 0;
  QString inserted;  // what went in at insertAt
  int selectionStart = 0;
  int selectionLength = 0;
};
SkinTextEdit InsertSkinAttribute(const QString& text, int insertPos, const QString& insertion);
