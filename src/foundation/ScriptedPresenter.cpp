/*
 * Installs itself as the user interface presenter and answers message requests from a queue;
 * nested instances must be destroyed in reverse order, or an outer one is reinstalled after its
 * death.
 */
#include "foundation/ScriptedPresenter.h"

namespace kvw {

TScriptedPresenter::TScriptedPresenter() : FPrevious(&Presenter())
{
    SetUserInterfacePresenter(this);
}

TScriptedPresenter::~TScriptedPresenter()
{
    SetUserInterfacePresenter(FPrevious == this ? nullptr : FPrevious);
}

TMessageAnswer TScriptedPresenter::ShowMessage(const TMessageRequest& request)
{
    // Recorded before answering, so unscripted requests are kept too.
    Requests.push_back(request);
    if (Answers.empty()) return DefaultMessageAnswer(request);
    const TMessageAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

int TScriptedPresenter::TextWidth(const QString& text)
{
    return static_cast<int>(text.size()) * CharWidth;
}

}  // namespace kvw
