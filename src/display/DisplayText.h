#pragma once
// The texts the profile display shows for single values: running time,
// wish-list priority, regions, media icon key, dates, and the addresses of the
// UPC and IMDb links. Plain functions, so they are tested without a window.
#include <QString>
#include <QStringList>
#include <QVariant>

// "hh:mm" of a number of minutes, the hours counted modulo 24 (1500 -> "01:00").
QString RuntimeClock(qint64 minutes);
// "Runtime: 95min (01:35)" (caption and unit translated); a null value gives
// the caption alone. A value that is not a number counts as 0 minutes.
QString RuntimeText(const QVariant& runtime);
// The name of a wish-list priority, 1 "Vague interest" ... 5 "Need it";
// anything else (0, 9, null, text) gives "". Untranslated.
QString WishListPriorityName(const QVariant& priority);
// "Wishlist Priority: Want it" (translated).
QString WishListPriorityText(const QVariant& priority);
// A region as shown: on a medium written exactly "Blu-ray Disc" the regions
// "1", "2", "3" read "A", "B", "C"; everything else as stored.
QString RegionDisplay(const QString& region, const QString& medium);
// "Regions: A, B" or "Regions: n/a" (the "n/a" is not translated).
QString RegionsText(const QStringList& regions, const QString& medium);
// The key of the media-type picture for a Medium value ("" for none).
QString MediaIconKey(const QString& medium);
// Every media-type key, in table order.
const QStringList& MediaIconKeys();
// A stored date ("yyyy-MM-dd HH:mm:ss") in the user's short date form, with
// the time when it is not midnight; "" for the empty date (1899-12-30) and null.
QString DisplayDate(const QVariant& stored);
// The collection list's number cell: padded on the left to 5 characters when
// shorter than 6, else unchanged.
QString CollectionNumberCell(const QString& value);

// Base addresses of the outside catalogue service (current and older site).
QString CatalogueCurrentSite();
QString CatalogueOlderSite();
// The contribution-notes address shown as the UPC link of a profile: the ID
// without "Key_", "-" and "Disc ID:", on the current site for DVD Profiler 3
// data, else the older one.
QString UpcLinkAddress(const QString& profileId, bool profiler3);
// The address a click on the UPC field opens, or "" when none: IDs beginning
// "TRV" or "M" (after "Key_" is removed) open nothing. With Ctrl alone held in
// DVD Profiler 3 data the older site with the ID's number converted (a
// 13-character first part keeps its last 12, a 12-character one loses its first).
QString UpcClickAddress(const QString& currentId, bool ctrlAlone, bool profiler3);
// The IMDb link: base + the number, percent-encoded.
QString ImdbAddress(const QString& base, const QString& number);
// Whether an address may be opened in the browser (http or https only).
bool IsWebAddress(const QString& address);
