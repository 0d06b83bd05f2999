/*
 * Keeps two fixed tables, the tags in list order and the attributes by tag name, and makes the
 * texts and edits that put them into a skin. Each table is built on the first call that needs it
 * and then shared by reference. They are joined by name alone: a name spelt differently in the two
 * simply has no attributes, with no error. The insertion functions only build strings; the caller
 * gets a new text and a selection back and has to apply them itself.
 */
#include "skins/SkinTagCatalogue.h"

#include <QHash>
#include <algorithm>
#include <QStringList>

namespace {

using Attrs = QList<SkinCatalogueAttribute>;

const QList<SkinCatalogueTag>& tags() {
  static const QList<SkinCatalogueTag> list = [] {
    QList<SkinCatalogueTag> l;
    const char* dp[] = {
        "16X9", "AUDIOTRACKS", "BOXSETCONTENTS", "CASETYPE", "CAST", "COLLNUM", "COUNTRY_OF_ORIGIN", "CREW_ART",
        "CREW_CINEMATOGRAPHY", "CREW_DIRECTION", "CREW_FILMEDITING", "CREW_MUSIC", "CREW_OTHER", "CREW_PRODUCTION",
        "CREW_SOUND", "CREW_WRITING", "CUSTOM_TITLE", "DISCS", "EASTEREGGS", "FEATURES", "GENRES", "HEADER_VARS",
        "IMAGE", "LAST_WATCHED_BY", "LAST_WATCHED_ON", "LAYERS", "LOANDUE", "LOANEDTO", "LOCALITY",
        "LOCK_AUDIOTRACKS", "LOCK_CASETYPE", "LOCK_CAST", "LOCK_COVERIMAGES", "LOCK_CREW", "LOCK_DISCINFO",
        "LOCK_EASTEREGGS", "LOCK_ENTIRE", "LOCK_FEATURES", "LOCK_GENRES", "LOCK_OVERVIEW", "LOCK_PRODUCTIONYEAR",
        "LOCK_RATING", "LOCK_REGIONS", "LOCK_RELEASEDATE", "LOCK_RUNNINGTIME", "LOCK_SRP", "LOCK_STUDIOS",
        "LOCK_SUBTITLES", "LOCK_TITLE", "LOCK_VIDEOFORMATS", "MEDIA_COMPANIES", "MEDIA_TYPE", "NOTES",
        "ORIGINAL_TITLE", "OVERVIEW", "OWNERSHIP", "PRODYEAR", "PROGRAM_BUILD", "PROGRAM_LANGUAGE",
        "PROGRAM_LOCATION", "PROGRAM_VERSION", "PURCHDATE", "PURCHPLACE", "PURCHPRICE", "RATING", "REGIONS",
        "RELDATE", "REVIEW", "RUNTIME", "SIDES", "SORTTITLE", "SRP", "STUDIOS", "SUBTITLES", "TITLE", "UPC",
        "VIDFORMATS", "VIDSTANDARD"};
    for (const char* name : dp) {
      const QString n = QString::fromLatin1(name);
      // The one tag of this program that stands among the DP tags.
      l.append({n, n == QLatin1String("CUSTOM_TITLE")});
    }
    // These 19 and CUSTOM_TITLE from the list above make up the TRV tags. TRV_HEADER_VARS carries
    // its prefix in the name, which keeps it apart from the DP tag HEADER_VARS in the attribute
    // table, where the name is the whole key.
    const char* own[] = {"ADDITIONAL_INFO", "AWARDS",       "BARCODE",         "TRV_HEADER_VARS", "COVER_PATH",
                         "CREW",            "CREW_CATEGORIES", "DB_NAME",      "DB_OWNER",        "DB_SCHEMA",
                         "EPISODES",        "EVENTS",       "HEADSHOT_DISPLAY", "HEADSHOT_PATH",  "ORIGINAL_SORTTITLE",
                         "PARENT",          "SKIN_NAME",    "TAGS",            "TRANSLATION"};
    for (const char* name : own) l.append({QString::fromLatin1(name), true});
    return l;
  }();
  return list;
}

// Splits at each ";" and then at the first "=": "Divider=, ;Translate=NO" gives Divider with ", "
// and Translate with "NO". A default can therefore hold "=" but no ";". Each part needs its "=",
// as a part without one would become both name and default, and a ";" at the end would add an
// attribute with an empty name.
Attrs parse(const char* spec) {
  // "Name=Default;Name=Default" (a default may be empty or hold blanks and commas).
  Attrs out;
  for (const QString& pair : QString::fromLatin1(spec).split(QLatin1Char(';'))) {
    const int eq = pair.indexOf(QLatin1Char('='));
    out.append({pair.left(eq), pair.mid(eq + 1)});
  }
  return out;
}

const QHash<QString, Attrs>& attributes() {
  static const QHash<QString, Attrs> table = [] {
    QHash<QString, Attrs> t;
    // Gives each of the names the same list. insert replaces an earlier entry, so a name added
    // twice keeps the later list.
    auto add = [&t](std::initializer_list<const char*> names, const char* spec) {
      const Attrs a = parse(spec);
      for (const char* n : names) t.insert(QString::fromLatin1(n), a);
    };
    add({"16X9"}, "Text=Anamorphic Widescreen");
    add({"HEADER_VARS"}, "Language=JavaScript;Comments=True;IncludeCast=False;IncludeCrew=False;IncludeRest=True");
    add({"TITLE"}, "ShowTitle=YES;ShowDesc=NO;UseOriginalTitleIfBlank=YES");
    add({"AUDIOTRACKS"}, "Divider=, ;Translate=NO");
    add({"BOXSETCONTENTS"}, "ShowUPCs=NO;Divider=, ;ShowCovers=NO;Width=160;Face=FRONT;Height=");
    add({"CAST"},
        "RoleDivIfBlank=NO;RolesFirst=NO;ColorNames=NO;RoleDivider= as ;ShowRoles=NO;Divider=, ;MaxList=0;"
        "ShowHeadshot=NO;HeadshotWidth=30;HeadshotRight=NO;UseCommonName=NO;ShowNoDividers=NO;AsCredited=YES;"
        "RoleClass=;NameClass=;DividerClass=;ShowBirthYears=NO;RoleTypes=YES");
    // GetTRVHeaderVars holds these defaults too and does not read this table, so a change has to
    // be made in both places.
    add({"TRV_HEADER_VARS"},
        "IncludeAwards=TRUE;IncludeAudio=FALSE;IncludeAdditionalInfo=FALSE;IncludeLinks=FALSE;IncludeEvents=FALSE;"
        "IncludeCast=FALSE;IncludeCrew=FALSE;IncludeFeatures=FALSE");
    const char* crew =
        "RolesFirst=NO;ColorNames=NO;RoleDivider=...;ShowRoles=NO;Divider=, ;MaxList=0;Prefix=;Suffix=;"
        "ShowHeadshot=NO;HeadshotWidth=30;HeadshotRight=NO;UseCommonName=NO;ShowNoDividers=NO;AsCredited=YES;"
        "RoleClass=;NameClass=;DividerClass=;ShowBirthYears=NO";
    // DIRECTORS and the CREDITS_ names are not in tags(), so the list does not offer them, but
    // their attributes can still be asked for by name.
    add({"CREW_ART", "CREW_CINEMATOGRAPHY", "CREW_DIRECTION", "CREW_FILMEDITING", "CREW_MUSIC", "CREW_OTHER",
         "CREW_PRODUCTION", "CREW_SOUND", "CREW_WRITING", "DIRECTORS", "CREDITS_ART", "CREDITS_CINEMATOGRAPHY",
         "CREDITS_DIRECTION", "CREDITS_FILMEDITING", "CREDITS_MUSIC", "CREDITS_OTHER", "CREDITS_PRODUCTION",
         "CREDITS_SOUND", "CREDITS_WRITING"},
        crew);
    // The same attributes as the single crew tags, with Category added at the end.
    t.insert(QStringLiteral("CREW"), parse(crew) + Attrs{{QStringLiteral("Category"), QString()}});
    add({"CUSTOM_TITLE"}, "UseTitleIfBlank=YES;UseOriginalTitleIfBlank=NO;ShowDesc=NO");
    add({"DISCS"},
        "SubDivider= - ;ShowDiscIDs=NO;ShowLayers=NO;ShowSides=NO;ShowLabels=NO;ShowSlots=NO;ShowLocations=NO;"
        "ShowDescriptions=NO;Divider=, ;Translate=NO");
    add({"FEATURES", "GENRES", "SUBTITLES", "MEDIA_COMPANIES"}, "Divider=, ;Translate=NO");
    add({"IMAGE"}, "Width=160;Face=FRONT;Height=");
    add({"LAYERS"}, "Dual=Double-Layered;Single=Single-Layered;Translate=NO");
    add({"LOANDUE"}, "IfOverdue=");
    add({"LOANEDTO"}, "IfNotLoaned=;IfLoaned=");
    // The lock tags are taken from tags(), so a new LOCK_ name there gets its attributes without a
    // change here. tags() must not call attributes() in turn, since this table is still being
    // built at that point.
    for (const SkinCatalogueTag& tag : tags())
      if (tag.name.startsWith(QLatin1String("LOCK_"))) t.insert(tag.name, parse("IfSet=Locked;IfNotSet="));
    add({"ORIGINAL_TITLE"}, "UseTitleIfBlank=YES;ShowDesc=NO");
    add({"OWNERSHIP"}, "IfWishList=Wishlist;IfOrdered=Ordered;IfOwned=Owned;Translate=NO");
    add({"PURCHDATE", "PURCHPLACE"}, "Prefix=");
    add({"RATING"}, "ShowDetails=NO");
    add({"REGIONS"}, "NoRegion=Region 0;Prefix=");
    add({"RELDATE"}, "YearDigits=2;Blank=;YearOnly=NO;DateFormat=");
    add({"REVIEW"}, "BGColor=;Height=20;Width=100");
    add({"RUNTIME"}, "TotalInMins=NO;MinsOnly=NO;HoursOnly=NO");
    add({"SIDES"}, "Dual=Double-Sided;Single=Single-Sided;Flipper=Flipper;Translate=NO");
    add({"STUDIOS"}, "Divider=, ;ShowType=NO;Translate=NO");
    add({"UPC"}, "Formatted=YES;BarcodeEncoding=NO");
    add({"VIDFORMATS"}, "Ratios=NO;Divider=, ;MaxList=0");
    add({"ADDITIONAL_INFO"}, "InfoName=;Divider=BREAK;Translate=NO");
    add({"AWARDS"},
        "IfNoAwards=;GetAwardList=NO;ShowOnlyAward=;NameOnlyOnceDivider=;NameAwardOnce=NO;ShowAwardName=YES;"
        "ShowCategory=YES;IfWon=X;IfNotWon=;ShowYear=YES;ShowNominees=YES;NomineesDivider=, ;SubDivider1= - ;"
        "SubDivider2= - ;SubDivider3= - ;SubDivider4= - ;Divider=BREAK;ColorNames=NO;ShowHeadshot=NO;"
        "HeadshotWidth=30;HeadshotRight=NO");
    // AWARDS_LIST is another name that tags() does not offer.
    add({"AWARDS_LIST", "CREW_CATEGORIES"}, "Divider=,");
    add({"BARCODE"}, "Height=120");
    add({"EPISODES"}, "ShowEpNumber=YES;UseOriginalTitle=NO;ShowAirDate=NO;Divider=BREAK");
    add({"EVENTS"}, "Divider=BREAK;SubDivider=, ;OnlyShowType=;DateFormat=;GroupNames=NO;NameDivider=, ;Translate=NO");
    add({"HEADSHOT_DISPLAY"}, "CreditName=;BirthYear=0");
    add({"ORIGINAL_SORTTITLE"}, "UseSortTitleIfBlank=YES");
    add({"PARENT"}, "ShowUPCs=NO;Divider=, ;ShowCover=NO;Width=160;Face=FRONT;Height=");
    add({"TAGS"}, "Divider=, ;UseFullName=NO;RemoveParents=NO");
    add({"TRANSLATION"}, "Original=");
    return t;
  }();
  return table;
}

}  // namespace

const QList<SkinCatalogueTag>& SkinCatalogueTags() { return tags(); }

QList<SkinCatalogueAttribute> SkinCatalogueAttributes(const QString& tagName) {
  // A name that is not in the table gives an empty list, the default of value().
  return attributes().value(tagName);
}

QString SkinTagInsertion(const SkinCatalogueTag& tag) {
  return QLatin1Char('<') + QLatin1String(tag.own ? "TRV" : "DP") + QStringLiteral(" NAME=\"") + tag.name +
         QStringLiteral("\">");
}

QString SkinAttributeInsertion(const SkinCatalogueAttribute& attribute) {
  // The default goes in unescaped. None in the table holds a double quote, and InsertSkinAttribute
  // relies on that, since it takes the next quote as the end of the value.
  return attribute.name + QStringLiteral("=\"") + attribute.defaultValue + QLatin1Char('"');
}

// Putting ShowTitle="YES" at 16 into <DP NAME="TITLE"> lands before the ">". The quotes of the new
// value are then at 27 and 31, so the selection starts at 28 and is 31 - 27 - 1 = 3 long, just
// YES.
SkinTextEdit InsertSkinAttribute(const QString& text, int insertPos, const QString& insertion) {
  const int pos = std::clamp(insertPos, 0, int(text.size()));
  SkinTextEdit edit;
  edit.insertAt = pos;
  edit.inserted = QLatin1Char(' ') + insertion;
  edit.text = text.left(pos) + edit.inserted + text.mid(pos);
  // The search starts at pos, which passes over the quotes of attributes that stand earlier in the
  // tag.
  const int open = edit.text.indexOf(QLatin1Char('"'), pos);
  if (open < 0) {
    // With no quote from pos on, the caret goes right behind the inserted text and the selection
    // length stays 0.
    edit.selectionStart = pos + int(edit.inserted.size());
    return edit;
  }
  const int close = edit.text.indexOf(QLatin1Char('"'), open + 1);
  edit.selectionStart = open + 1;
  // A quote that is not closed leaves just the caret behind it.
  edit.selectionLength = close < 0 ? 0 : close - open - 1;
  return edit;
}
