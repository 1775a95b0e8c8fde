#pragma once

// Captures the pages and addresses the program would open, instead of a browser.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace kvw {

class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Takes over the schemes for its life.
    explicit TUrlCatcher(QStringList schemes = {QStringLiteral("file")}) : FSchemes(std::move(schemes))
    {
        for (const QString& scheme : FSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~TUrlCatcher() override
    {
        for (const QString& scheme : FSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> Opened;

public Q_SLOTS:
    void Open(const QUrl& url) { Opened << url; }

private:
    QStringList FSchemes;
};

}  // namespace kvw
