#pragma once

// The python peers of the e-mail and web-store tests: aiosmtpd writing every message it receives
// as JSON, and the web store logging every request and keeping the files saved to it.

#include "LocalServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>
#include <vector>

namespace kvw::test {

// Attachment file names and bytes of a received message, in their order.
inline std::vector<std::pair<QString, QByteArray>> Attachments(const QJsonObject& message)
{
    std::vector<std::pair<QString, QByteArray>> files;
    for (const QJsonValue part : message[QStringLiteral("parts")].toArray()) {
        const QJsonObject object = part.toObject();
        if (!object[QStringLiteral("filename")].toString().isEmpty())
            files.emplace_back(object[QStringLiteral("filename")].toString(),
                               QByteArray::fromBase64(object[QStringLiteral("data")].toString().toLatin1()));
    }
    return files;
}

class LocalSMTPServer : public LocalServer {
public:
    LocalSMTPServer(const QString& folder, const QStringList& options)
        : LocalServer(QStringLiteral("smtp_server.py"), QStringList{QStringLiteral("--out"), folder} + options),
          FFolder(folder)
    {
    }

    QJsonObject Message(int number) const
    {
        const QByteArray bytes = ReadFileBytes(FFolder + QStringLiteral("/message-%1.json").arg(number));
        return QJsonDocument::fromJson(bytes).object();
    }
    int MessageCount() const
    {
        return static_cast<int>(QDir(FFolder).entryList({QStringLiteral("message-*.json")}).size());
    }

private:
    QString FFolder;
};

class LocalWebStore : public LocalServer {
public:
    explicit LocalWebStore(const QString& folder, const QStringList& options = {})
        : LocalServer(QStringLiteral("webstore_server.py"), QStringList{QStringLiteral("--out"), folder} + options),
          FFolder(folder)
    {
    }

    QString Address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(Port()); }

    // The requests received, in order.
    std::vector<QJsonObject> Requests() const
    {
        std::vector<QJsonObject> requests;
        for (const QByteArray& line : ReadFileBytes(FFolder + QStringLiteral("/requests.jsonl")).split('\n')) {
            if (!line.isEmpty())
                requests.push_back(QJsonDocument::fromJson(line).object());
        }
        return requests;
    }
    // How many requests asked for the page.
    int RequestCount(const char* page) const
    {
        int count = 0;
        for (const QJsonObject& request : Requests())
            count += request[QStringLiteral("page")].toString().endsWith(QLatin1String(page)) ? 1 : 0;
        return count;
    }

    QByteArray Stored(const QString& path) const { return ReadFileBytes(FFolder + QStringLiteral("/store/") + path); }

private:
    QString FFolder;
};

}  // namespace kvw::test
