#include "foundation/UserInterfacePresenter.h"

#include "foundation/ODShell.h"

#include <QtDebug>

namespace kvw {

namespace {

TConsolePresenter& ConsolePresenter()
{
    static TConsolePresenter presenter;
    return presenter;
}

IUserInterfacePresenter* GPresenter = nullptr;
std::function<void(const QString&)> GDebugLog;

}  // namespace

int ButtonModalResult(TMsgDlgBtn button)
{
    static constexpr int kResults[kMsgDlgBtnCount] = {mrYes,   mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                                      mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    return kResults[button];
}

TMessageAnswer DefaultMessageAnswer(const TMessageRequest& request)
{
    TMessageAnswer answer;
    answer.CheckBoxChecked = request.CheckBoxChecked;
    for (const TMsgDlgBtn b : {mbOK, mbYes, mbRetry, mbCancel}) {
        if (HasButton(request.Buttons, b)) {
            answer.Result = ButtonModalResult(b);
            return answer;
        }
    }
    answer.Result = mrCancel;
    return answer;
}

TMessageAnswer TConsolePresenter::ShowMessage(const TMessageRequest& request)
{
    const TMessageAnswer answer = DefaultMessageAnswer(request);
    qWarning().noquote() << request.Title << request.Text << "->" << answer.Result;
    if (PresenterDebugLogEnabled())
        PresenterDebugLog(QStringLiteral("No display: \"%1\" answered %2").arg(request.Text).arg(answer.Result));
    return answer;
}

void TConsolePresenter::ShowInformationPanelMessage(const QString& text)
{
    qInfo().noquote() << text;
}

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
