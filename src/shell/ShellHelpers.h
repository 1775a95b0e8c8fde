#pragma once

// Small pieces the shell and the forms share: column widths as settings text, the status panel
// under the mouse, shortening texts with "...", the running worker-thread count and COM presence.

#include <QFontMetrics>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QStatusBar;
class QTableView;

namespace kvw {

class TComPortMap;

// Column widths from a text of blanks-separated integers: part i sets column i; parts that are
// not integers keep their column; parts past the last column are ignored.
std::vector<int> ColWidthsFromText(const QString& text, std::vector<int> widths);
QString ColWidthsToText(const std::vector<int>& widths);
void SetGridColWidthsFromText(QTableView& grid, const QString& text);
QString GetGridColWidthsAsText(const QTableView& grid);

QString MultiLineTextToCommaText(const QString& text);
QString CommaTextToMultiLineText(const QString& commaText);

// Index of the first panel whose right edge lies to the right of x; -1 for a simple bar, no
// panels or x beyond the last panel.
int StatusPanelAt(const std::vector<int>& panelWidths, int x, bool simplePanel = false);

QString ShortenTextToWidth(const QFontMetrics& metrics, int width, const QString& text);
// Writes the text shortened at its end to the width, its top-left corner at (x, y).
void TextOutShortened(QPainter& painter, int x, int y, const QString& text, int width);
QString ShortenTextInMiddle(const QFontMetrics& metrics, int width, const QString& text);
// The caption is the text shortened in the middle; the hint is the whole text, shown only when shortened.
void SetLabelTextShortened(QLabel& label, const QString& text);

// The running SMTP, web-save and web-transaction threads and the queued e-mails, as the
// distribution layer reports them.
struct TWorkerThreadProbes {
    std::function<bool()> smtpSending;
    std::function<bool()> webSave;
    std::function<bool()> webTransaction;
    std::function<int()> emailsQueued;
};
void SetWorkerThreadProbes(TWorkerThreadProbes probes);
const TWorkerThreadProbes& WorkerThreadProbes();
int CountRunningWorkerThreads();

// The widget a popup menu was opened on: noted as it opens, asked by its items.
void SetPopupComponent(QMenu& popup, QWidget* component);
QWidget* GetMenuItemPopupComponent(const QAction* item);

// A COM number is present when it maps to a device node that exists now.
bool COMPortIsPresent(int number, const TComPortMap& map);

}  // namespace kvw
