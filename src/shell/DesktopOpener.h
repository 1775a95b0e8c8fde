#pragma once

// Opens files and web addresses with the desktop's own programs through xdg-open, and tells the
// user when nothing opened them (no viewer for the type, xdg-utils missing). The desktop services
// alone count a start of xdg-open as success, so a missing viewer went unseen.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QProcess;

namespace kvw {

// The message of an open that failed; `reason` is xdg-open's own word, empty when it is missing.
QString DesktopOpenFailureText(const QUrl& url, const QString& reason);

class TDesktopOpener : public QObject
{
    Q_OBJECT
public:
    explicit TDesktopOpener(QString program = QStringLiteral("xdg-open"), QObject* parent = nullptr);
    ~TDesktopOpener() override;
    TDesktopOpener(const TDesktopOpener&) = delete;
    TDesktopOpener& operator=(const TDesktopOpener&) = delete;

    // Takes over QDesktopServices::openUrl for local files and web addresses while it lives.
    void Install();

public Q_SLOTS:
    void Open(const QUrl& url);

Q_SIGNALS:
    // Once xdg-open has ended or could not start; a failure has been told to the user.
    void Finished(bool opened);

private:
    QString FProgram;
    QStringList FSchemes;

    void Fail(const QUrl& url, const QString& reason);
};

} // namespace kvw
