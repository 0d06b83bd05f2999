#pragma once
// The address rule of a skin's pages: which attributes the browser reads as
// addresses (and how a list of them is split), how the address parser reads
// an address (tabs and line ends dropped, blanks and controls at its ends
// stripped), and whether the skin's own text before a value settles its
// scheme and host. Wherever the browser reads an address, its scheme and
// host come from the skin alone: the page writer (SkinPageWriter.cpp) writes
// an address whose scheme or host a value would give after "./".
#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

#include "skins/SkinValuePlaces.h"

namespace skin_places {

using PlaceAddresses = SkinPageText::Piece::Addresses;

// The attributes of HTML and svg whose value the browser reads as an address
// or a list of them (the obsolete ones too), and how the list is written.
bool placeAddressAttribute(const QString& name, PlaceAddresses* list = nullptr);

// An address (references decoded) as the address parser reads it: tabs and
// line ends dropped, blanks and controls at its start (and, with end, at its
// end) stripped.
QString placeAddressRead(QStringView text, bool end);

// The length of the scheme and its ":" at the start of an address so read, or 0.
qsizetype placeSchemeLength(QStringView v);

// Whether the start of an address (so read) settles what it is before any
// value: it gives the scheme itself, or no text after it can give it one or a
// host of its own.
bool placeStartSettles(QStringView v);

// Whether a whole address (so read) has a scheme or a host of its own.
bool placeAddressLeaves(QStringView v);

// Where each address of an address attribute's text (as the page reads it)
// begins and ends, as the browser splits the list.
std::vector<std::pair<qsizetype, qsizetype>> placeAddressSpans(QStringView t, PlaceAddresses list);

}  // namespace skin_places
