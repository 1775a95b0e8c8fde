// Files and addresses opened with the desktop's programs: a stand-in for xdg-open plays the desktop.

#include "foundation/ScriptedPresenter.h"
#include "shell/DesktopOpener.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvw {
namespace {

class DesktopOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FFolder.isValid()); }

    // A stand-in that writes `errorText` on standard error and ends with `exitCode`.
    QString StandIn(int exitCode, const QString& errorText)
    {
        const QString script = FFolder.filePath(QStringLiteral("xdg-open"));
        test::WriteFileBytes(script, QStringLiteral("#!/bin/sh\nprintf '%s' '%1' >&2\nprintf '%s' \"$1\" > '%2'\nexit %3\n")
                                         .arg(errorText, Opened())
                                         .arg(exitCode)
                                         .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    QString Opened() const { return FFolder.filePath(QStringLiteral("opened.txt")); }

    QTemporaryDir FFolder;
    TScriptedPresenter FPresenter;
};

// The desktop services count a started xdg-open as success: what it could not open is told, with
// xdg-open's own words and what to install for that type of file.
TEST_F(DesktopOpenerTest, WhatNothingOpenedIsToldWithWhatToInstall)
{
    struct TCase
    {
        const char* Name;
        QUrl Url;
        bool Present;
        int ExitCode;
        QString ErrorText;
        QStringList Told; // empty: opened, nothing told
        QStringList Untold = {};
    };
    const QUrl pdf = QUrl::fromLocalFile(FFolder.filePath(QStringLiteral("Trip 7.pdf")));
    QUrl page = QUrl::fromLocalFile(FFolder.filePath(QStringLiteral("index.html")));
    page.setFragment(QStringLiteral("options"));
    const TCase cases[] = {
        {"opened", pdf, true, 0, {}, {}},
        {"no viewer for a PDF", pdf, true, 3, QStringLiteral("xdg-open: no method available for opening x"),
         {QStringLiteral("Trip 7.pdf"), QStringLiteral("no method available"), QStringLiteral("PDF viewer")}},
        {"no viewer for a spreadsheet", QUrl::fromLocalFile(FFolder.filePath(QStringLiteral("values.xls"))), true, 4,
         {}, {QStringLiteral("values.xls"), QStringLiteral("code 4"), QStringLiteral("spreadsheet program")}},
        {"no browser for a help page", page, true, 3, QStringLiteral("no method available"),
         {QStringLiteral("index.html"), QStringLiteral("web browser")}},
        {"xdg-utils missing", pdf, false, 0, {}, {QStringLiteral("xdg-utils"), QStringLiteral("PDF viewer")}},
        // A desktop without one names each browser it looked for before it gives up.
        {"the browsers tried on the way", page, true, 3,
         QStringLiteral("/usr/bin/xdg-open: 882: firefox: not found\n/usr/bin/xdg-open: 882: lynx: not found\n"
                        "xdg-open: no method available for opening x\n"),
         {QStringLiteral("index.html"), QStringLiteral("no method available"), QStringLiteral("web browser")},
         {QStringLiteral("not found"), QStringLiteral("882")}},
    };
    test::WriteFileBytes(FFolder.filePath(QStringLiteral("values.xls")), "a sheet just written");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FPresenter.Requests.clear();
        QFile::remove(Opened());
        const QString program =
            c.Present ? StandIn(c.ExitCode, c.ErrorText) : FFolder.filePath(QStringLiteral("no-such-program"));
        TDesktopOpener opener(program);
        opener.Install();
        QSignalSpy finished(&opener, &TDesktopOpener::Finished);
        ASSERT_TRUE(QDesktopServices::openUrl(c.Url));
        ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000));
        EXPECT_EQ(finished.first().first().toBool(), c.Told.isEmpty());
        if (c.Present) {
            EXPECT_EQ(QString::fromUtf8(test::ReadFileBytes(Opened())),
                      c.Url.hasFragment() ? c.Url.toString() : c.Url.toLocalFile());
        }
        if (c.Told.isEmpty()) {
            EXPECT_TRUE(FPresenter.Requests.empty());
            continue;
        }
        ASSERT_EQ(FPresenter.Requests.size(), 1u);
        // A file that is there is no failure of the program's: a missing viewer is information.
        EXPECT_EQ(FPresenter.Requests.front().Kind, QFile::exists(c.Url.toLocalFile()) ? TMsgDlgType::mtInformation
                                                                                       : TMsgDlgType::mtError);
        for (const QString& part : c.Told)
            EXPECT_TRUE(FPresenter.Requests.front().Text.contains(part)) << FPresenter.Requests.front().Text.toStdString();
        for (const QString& part : c.Untold)
            EXPECT_FALSE(FPresenter.Requests.front().Text.contains(part)) << FPresenter.Requests.front().Text.toStdString();
    }
}

} // namespace
} // namespace kvw
