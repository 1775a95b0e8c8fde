/*
 * Opens local help pages through the desktop's URL handler. Requests go through HtmlHelpCall,
 * which picks a page for each command and returns 1 when it was handed over and 0 otherwise.
 * Context numbers are first looked up in a text map inside the help folder. Calls do nothing until
 * the folder has been found, which RequestHelp takes care of on demand.
 */
#include "shell/HtmlHelp.h"

#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/kwmessage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

namespace kvw {

namespace {

bool gLoaded = false;

// Reads lines such as "12 = errors.html#report" and returns the trimmed right side of the first
// match. A missing map or number gives an empty string, which OpenPage refuses.
QString PageForContext(const QDir& folder, int contextId)
{
    QFile map(folder.filePath(QStringLiteral("context.map")));
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&map);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype equals = line.indexOf(u'=');
        bool ok = false;
        // The conversion must run before ok is read. A failed one yields 0, which would otherwise
        // match context 0.
        if (equals > 0 && line.left(equals).trimmed().toInt(&ok) == contextId && ok)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

int OpenPage(const QDir& folder, const QString& page, const QString& fragment = {})
{
    // Pages named by the map stay inside the help folder.
    if (page.isEmpty() || page.contains(QStringLiteral("..")) || QDir::isAbsolutePath(page))
        return 0;
    const QString path = folder.filePath(page);
    if (!QFileInfo(path).isFile())
        return 0;
    QUrl url = QUrl::fromLocalFile(path);
    // Set on the URL rather than in the path, where a "#" would count as part of the file name.
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return QDesktopServices::openUrl(url) ? 1 : 0;
}

// A map entry may name a section of a page: "page.html#section".
int OpenMappedPage(const QDir& folder, const QString& entry)
{
    const qsizetype hash = entry.indexOf(u'#');
    return hash < 0 ? OpenPage(folder, entry) : OpenPage(folder, entry.left(hash), entry.mid(hash + 1));
}

}  // namespace

bool LoadHtmlHelp()
{
    // The help location must be a folder. Each call tests again, so a folder added later is found.
    gLoaded = QFileInfo(GetCHMHelpFileName()).isDir();
    return gLoaded;
}

void UnloadHtmlHelp()
{
    gLoaded = false;
}

bool HtmlHelpLoaded()
{
    return gLoaded;
}

int HtmlHelpCall(int command, const QString& data, const QString& fileName)
{
    if (!gLoaded)
        return 0;
    // An empty file name means the program's own help folder.
    const QDir folder(fileName.isEmpty() ? GetCHMHelpFileName() : fileName);
    switch (command) {
    case HH_DISPLAY_TOC: return OpenPage(folder, QStringLiteral("index.html"));
    case HH_DISPLAY_SEARCH: return OpenPage(folder, QStringLiteral("search.html"));
    // The keyword becomes the page's fragment; nothing here checks that such a section exists.
    case HH_KEYWORD_LOOKUP: return OpenPage(folder, QStringLiteral("keywords.html"), data);
    case HH_HELP_CONTEXT: return OpenMappedPage(folder, PageForContext(folder, data.toInt()));
    default: return 0;
    }
}

int HtmlHelpShowContents()
{
    return HtmlHelpCall(HH_DISPLAY_TOC, {});
}

int HtmlHelpShowContext(int contextId)
{
    return HtmlHelpCall(HH_HELP_CONTEXT, QString::number(contextId));
}

int HtmlHelpKeywordLookup(const QString& keyword)
{
    return HtmlHelpCall(HH_KEYWORD_LOOKUP, keyword);
}

int HtmlHelpShowSearch()
{
    return HtmlHelpCall(HH_DISPLAY_SEARCH, {});
}

// Takes the call as a function so that it runs only after loading has succeeded. While the folder
// is missing, each request tries again, shows the message and returns 0.
int RequestHelp(const std::function<int()>& call)
{
    if (!gLoaded)
        LoadHtmlHelp();
    if (!gLoaded) {
        ShowInformationPanelMessage(Translate(QStringLiteral("No help pages found in %1")).arg(GetCHMHelpFileName()));
        return 0;
    }
    return call();
}

int RequestHelpContext(int contextId)
{
    return RequestHelp([contextId] { return HtmlHelpShowContext(contextId); });
}

}  // namespace kvw
