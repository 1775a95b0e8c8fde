#pragma once

// A notice of something that worked ("Email to ... sent") must not read as a failure: the main
// window installs a handler that shows it in the information panel's success colours. Without
// one (no main window) it stays an ordinary notice.

#include "foundation/kwmessage.h"

#include <QString>

#include <functional>

namespace kvw {

using TSuccessNoticeHandler = std::function<void(const QString& text)>;

inline TSuccessNoticeHandler& SuccessNoticeHandler()
{
    static TSuccessNoticeHandler handler;
    return handler;
}

// As ShowInformationPanelMessage (its beep and countdown included), then shown as a success.
inline void ShowInformationPanelSuccess(const QString& text)
{
    ShowInformationPanelMessage(text);
    if (const TSuccessNoticeHandler& handler = SuccessNoticeHandler())
        handler(text);
}

} // namespace kvw
