#pragma once

// Help is a folder of HTML pages per language: "index.html" (contents), "search.html",
// "keywords.html" (the index, a keyword as its fragment) and "context.map" with one
// "<help context>=<page>[#<section>]" per line. Every call returns 0 when no help folder is present.

#include <QString>

#include <functional>

namespace kvw {

inline constexpr int HH_DISPLAY_TOC = 1;
inline constexpr int HH_DISPLAY_SEARCH = 3;
inline constexpr int HH_KEYWORD_LOOKUP = 13;
inline constexpr int HH_HELP_CONTEXT = 15;

// Program start and end: look for the help folder of the chosen language, and forget it.
bool LoadHtmlHelp();
void UnloadHtmlHelp();
bool HtmlHelpLoaded();

// data: the help context for HH_HELP_CONTEXT, the keyword for HH_KEYWORD_LOOKUP. An empty file
// name means the application's help folder. 1 when a page was opened, 0 otherwise.
int HtmlHelpCall(int command, const QString& data, const QString& fileName = {});
int HtmlHelpShowContents();
int HtmlHelpShowContext(int contextId);
int HtmlHelpKeywordLookup(const QString& keyword);
int HtmlHelpShowSearch();

// A user's request for help (a Help command, F1, a dialog's Help button): loads the help when it
// is not loaded yet; without help pages, says once per request in the information panel where
// they were looked for.
int RequestHelp(const std::function<int()>& call);
int RequestHelpContext(int contextId);

}  // namespace kvw
