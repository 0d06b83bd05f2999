#pragma once
// Skin tags about the records around the shown title and what happened to
// it: box-set children, parents and assigned episodes (with links, and in the
// HTML export the episodes' own pages), the last watch, the loan and the
// event history, the discs, the review bars, and the notes' links.
#include <QString>

#include "skins/SkinParser.h"

// ---- box sets and episodes ----
QString GetDPBoxsetContent(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                           const SkinExportOptions& options = SkinExportOptions());
QString GetTRVParent(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                     const SkinExportOptions& options = SkinExportOptions());
// In export mode with episode pages on, each episode's page is written
// through options.writeEpisodePage after the progress line "Episode <title>".
QString GetTRVEpisodes(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                       const SkinExportOptions& options = SkinExportOptions());

// ---- viewing and loans ----
// The newest watch: its user (byUser) or its time as date text; "" when never watched.
QString GetDPLastWatched(const QString& id, bool byUser, bool exportMode = false);
QString GetDPLoanedTo(const QString& tagText, const QString& id, bool isEpisode);
// The due date of the loan; an overdue loan shows "IfOverdue" when the skin gives one.
QString GetDPLoanedDue(const QString& tagText, const QString& id, bool isEpisode, bool exportMode = false);
QString GetTRVEvents(const QString& tagText, const QString& id, bool exportMode = false);

// ---- discs, review, notes ----
QString GetDPDiscs(const QString& tagText, const QString& id, bool skip, bool exportMode = false);
QString GetDPReview(const QString& tagText, const QString& id, bool exportMode = false);
// Every "..\" and then every "../" becomes the file URL of the user data
// folder, so that notes reach pictures kept there.
QString ResolveNotesPaths(const QString& text);

// ---- folders ----
// The folder addresses a skin builds on: in the program, the file URLs of the
// program's, the covers' and the headshots' folders, and notes whose "../"
// reaches the user data folder. A page of the offline site holds no path of
// the user's machine: its pages lie one folder down, so each of these is the
// site's own folder relative to the page ("../", "../Covers/",
// "../Headshots/", the notes as written); covers from the catalogue's
// thumbnails are their web address, and "Link local cover scans and
// headshots" keeps the local covers and headshots, as the user chose.
QString SkinProgramLocation(const SkinContext& c);
QString SkinCoverPath(const SkinContext& c);
QString SkinHeadshotPath(const SkinContext& c);
QString SkinNotesPaths(const QString& notes, const SkinContext& c);
