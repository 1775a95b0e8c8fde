#pragma once

// Message forms answered as a test scripts them.

#include "foundation/ui/kwmsgdlg.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

namespace kvw::test {

// A hook for the presenter that keeps each message form's text in `shown` and answers the form,
// once it runs, with the next button of `answers` (OK when the list is empty; a form without that
// button is closed). `beforeAnswer`, when given, acts on the form just before.
inline std::function<void(TMessageForm&)> AnswerInTurn(QStringList& shown, std::deque<TMsgDlgBtn>& answers,
                                                      std::function<void(TMessageForm&)> beforeAnswer = {})
{
    return [&shown, &answers, beforeAnswer = std::move(beforeAnswer)](TMessageForm& form) {
        shown << form.MessageLabel()->text();
        const TMsgDlgBtn button = answers.empty() ? mbOK : answers.front();
        if (!answers.empty())
            answers.pop_front();
        QTimer::singleShot(0, &form, [&form, button, beforeAnswer] {
            if (beforeAnswer)
                beforeAnswer(form);
            if (QPushButton* b = form.Button(button))
                b->click();
            else
                form.reject();
        });
    };
}

}  // namespace kvw::test
