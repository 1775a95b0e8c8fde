/*
 * Small helpers for texts, the status bar, labels, worker threads, COM ports and popup menus. The
 * thread count asks functions that are installed from outside into one shared set of probes. The
 * popup pair works through a child object of the menu: one call notes the widget there, the other
 * finds it again from a menu item.
 */
#include "shell/ShellHelpers.h"

#include "foundation/StringUtilities.h"
#include "platform/ComPortMapping.h"

#include <QFileInfo>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace kvw {

namespace {

TWorkerThreadProbes& Probes()
{
    static TWorkerThreadProbes probes;
    return probes;
}

// A probe that was not installed counts as not running.
int Running(const std::function<bool()>& probe)
{
    return probe && probe() ? 1 : 0;
}

}  // namespace

QString MultiLineTextToCommaText(const QString& text)
{
    QString lines = text;
    // CR LF goes first, or each pair would become two breaks. One closing break is dropped, so two
    // lines that both end in CR LF give two items, not three.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (lines.endsWith(u'\n'))
        lines.chop(1);
    return TCommaTextStringList(lines.isEmpty() ? QStringList() : lines.split(u'\n')).CommaText();
}

QString CommaTextToMultiLineText(const QString& commaText)
{
    TCommaTextStringList list;
    list.SetCommaText(commaText);
    QString text;
    for (const QString& item : std::as_const(list))
        text += item + QStringLiteral("\r\n");
    return text;
}

int StatusPanelAt(const std::vector<int>& panelWidths, int x, bool simplePanel)
{
    if (simplePanel)
        return -1;
    int rightEdge = 0;
    // Widths 50 and 100 put x = 49 in panel 0, x = 50 in panel 1 and x = 150 outside.
    for (std::size_t i = 0; i < panelWidths.size(); ++i) {
        rightEdge += panelWidths[i];
        if (rightEdge > x)
            return int(i);
    }
    return -1;
}

QString ShortenTextInMiddle(const QFontMetrics& metrics, int width, const QString& text)
{
    const QString gap = QStringLiteral(" ... ");
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QString rest = text;
    // Each round drops one character: "abcdef" is tried as "abc ... def", then as "ab ... def". A
    // single character ends the loop and is returned even if it is too wide.
    while (true) {
        if (rest.size() <= 1)
            return rest;
        const qsizetype half = rest.size() / 2;
        const QString candidate = rest.left(half) + gap + rest.mid(half);
        if (metrics.horizontalAdvance(candidate) <= width)
            return candidate;
        rest.remove(half - 1, 1);  // the character at 1-based position length div 2
    }
}

void SetLabelTextShortened(QLabel& label, const QString& text)
{
    // Measured against the label's present width; a later resize needs another call.
    const QString caption = ShortenTextInMiddle(label.fontMetrics(), label.width(), text);
    label.setText(caption);
    label.setToolTip(caption != text ? text : QString());
}

void SetWorkerThreadProbes(TWorkerThreadProbes probes)
{
    Probes() = std::move(probes);
}

const TWorkerThreadProbes& WorkerThreadProbes()
{
    return Probes();
}

int CountRunningWorkerThreads()
{
    const TWorkerThreadProbes& probes = Probes();
    return Running(probes.smtpSending) + Running(probes.webSave) + Running(probes.webTransaction);
}

bool COMPortIsPresent(int number, const TComPortMap& map)
{
    const QString device = map.DeviceForCOM(number);
    return !device.isEmpty() && QFileInfo::exists(device);
}

namespace {

// Held by the popup, so the note goes with it and a component that goes first reads as none.
class TPopupComponent : public QObject {
public:
    explicit TPopupComponent(QMenu& popup) : QObject(&popup) { setObjectName(QStringLiteral("kvwPopupComponent")); }
    QPointer<QWidget> Component;
};

}  // namespace

void SetPopupComponent(QMenu& popup, QWidget* component)
{
    // TPopupComponent has no Q_OBJECT, so by type alone any child QObject would match; the name
    // singles out the note. Later calls reuse it.
    auto* note = popup.findChild<TPopupComponent*>(QStringLiteral("kvwPopupComponent"), Qt::FindDirectChildrenOnly);
    if (!note)
        note = new TPopupComponent(popup);
    note->Component = component;
}

QWidget* GetMenuItemPopupComponent(const QAction* item)
{
    if (!item)
        return nullptr;
    // An action can sit in several menus or toolbars. The first menu with a note decides, even
    // when its widget is gone and the result is null.
    for (QObject* holder : item->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(holder);
        if (!menu)
            continue;
        if (const auto* note =
                menu->findChild<TPopupComponent*>(QStringLiteral("kvwPopupComponent"), Qt::FindDirectChildrenOnly))
            return note->Component;
    }
    return nullptr;
}

}  // namespace kvw
