#pragma once

// Small pieces the shell and the forms share: the status panel under the mouse, shortening texts
// in the middle, the running worker-thread count and COM presence (with the grid helpers beneath).

#include "controls/GridHelpers.h"

#include <QFontMetrics>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;

namespace kvw {

class TComPortMap;

QString MultiLineTextToCommaText(const QString& text);
QString CommaTextToMultiLineText(const QString& commaText);

// Index of the first panel whose right edge lies to the right of x; -1 for a simple bar, no
// panels or x beyond the last panel.
int StatusPanelAt(const std::vector<int>& panelWidths, int x, bool simplePanel = false);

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
