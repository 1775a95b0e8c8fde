/*
 * Routes dialogs to whichever presenter is installed and supplies the console one when none is.
 * The console presenter picks an answer from the request alone, writes message and answer to
 * standard error, and passes them to the debug log. Log lines go to the recorder if one is set,
 * otherwise to the ODS functions.
 */
#include "foundation/UserInterfacePresenter.h"

#include "foundation/ODShell.h"

#include <QtDebug>

#include <cstdio>

namespace kvw {

namespace {

TConsolePresenter& ConsolePresenter()
{
    static TConsolePresenter presenter;
    return presenter;
}

// Not owned: whoever installs a presenter keeps it alive while it is set, and setting null brings
// the console one back.
IUserInterfacePresenter* GPresenter = nullptr;
std::function<void(const QString&)> GDebugLog;

QString KindWord(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Question");
    }
    return {};
}

QString ButtonWord(int modalResult)
{
    switch (modalResult) {
    case mrOk: return QStringLiteral("OK");
    case mrCancel: return QStringLiteral("Cancel");
    case mrAbort: return QStringLiteral("Abort");
    case mrRetry: return QStringLiteral("Retry");
    case mrIgnore: return QStringLiteral("Ignore");
    case mrYes: return QStringLiteral("Yes");
    case mrNo: return QStringLiteral("No");
    case mrAll: return QStringLiteral("All");
    case mrNoToAll: return QStringLiteral("No to All");
    case mrYesToAll: return QStringLiteral("Yes to All");
    default: return QStringLiteral("Close");
    }
}

// Help is left out because it does not close a dialog: OK with Help counts as 1, so it is not
// treated as a question.
int AnswerButtonCount(TMsgDlgButtons buttons)
{
    int count = 0;
    for (int b = 0; b < kMsgDlgBtnCount; ++b)
        count += HasButton(buttons, static_cast<TMsgDlgBtn>(b)) && b != mbHelp ? 1 : 0;
    return count;
}

}  // namespace

QString ConsoleMessageText(const TMessageRequest& request, const TMessageAnswer& answer)
{
    QString text = request.Text;
    // The pairs go first; otherwise each "\r\n" would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString title = request.Title.isEmpty() ? KindWord(request.Kind) : request.Title;
    QString line = title + QStringLiteral(": ") + text;
    // A question shows which answer the run took, in the button's own word.
    if (AnswerButtonCount(request.Buttons) > 1)
        line += QStringLiteral("\n  (no display: answered \"%1\")").arg(ButtonWord(answer.Result));
    return line + QLatin1Char('\n');
}

int ButtonModalResult(TMsgDlgBtn button)
{
    // Indexed by TMsgDlgBtn, so the entries must keep the order of that enum; the last one is
    // Help.
    static constexpr int kResults[kMsgDlgBtnCount] = {mrYes,   mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                                      mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    return kResults[button];
}

TMessageAnswer DefaultMessageAnswer(const TMessageRequest& request)
{
    TMessageAnswer answer;
    answer.CheckBoxChecked = request.CheckBoxChecked;
    if (request.DefaultButton && HasButton(request.Buttons, *request.DefaultButton)) {
        answer.Result = ButtonModalResult(*request.DefaultButton);
        return answer;
    }
    for (const TMsgDlgBtn b : {mbOK, mbYes, mbRetry, mbCancel}) {
        if (HasButton(request.Buttons, b)) {
            answer.Result = ButtonModalResult(b);
            return answer;
        }
    }
    // Reached when none of the four is offered, for example with only Abort and Ignore: the result
    // is mrCancel although no such button exists.
    answer.Result = mrCancel;
    return answer;
}

TMessageAnswer TConsolePresenter::ShowMessage(const TMessageRequest& request)
{
    // Chosen once, so that the printed, logged and returned answers agree.
    const TMessageAnswer answer = DefaultMessageAnswer(request);
    std::fputs(ConsoleMessageText(request, answer).toLocal8Bit().constData(), stderr);
    if (PresenterDebugLogEnabled())
        PresenterDebugLog(QStringLiteral("No display: \"%1\" answered %2").arg(request.Text).arg(answer.Result));
    return answer;
}

void TConsolePresenter::ShowInformationPanelMessage(const QString& text)
{
    // noquote keeps Qt from putting the text in quotation marks and escaping its special
    // characters.
    qInfo().noquote() << text;
}

// Looked up on each call; a reference kept from earlier does not follow a later change of
// presenter.
IUserInterfacePresenter& Presenter()
{
    return GPresenter ? *GPresenter : ConsolePresenter();
}

void SetUserInterfacePresenter(IUserInterfacePresenter* presenter)
{
    GPresenter = presenter;
}

void SetPresenterDebugLog(std::function<void(const QString&)> log)
{
    GDebugLog = std::move(log);
}

bool PresenterDebugLogEnabled()
{
    // A recorder turns logging on by itself, whatever ODSEnabled says.
    return GDebugLog ? true : ODSEnabled();
}

void PresenterDebugLog(const QString& line)
{
    if (GDebugLog)
        GDebugLog(line);
    else
        ODSLogText(line);
}

}  // namespace kvw
