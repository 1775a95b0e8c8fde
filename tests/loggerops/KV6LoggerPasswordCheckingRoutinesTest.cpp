// The pass-phrase step against a simulated Jov logger that keeps a pass-phrase digest.

#include "LoggerOpsFixture.h"
#include "DebugLines.h"
#include "loggercomms/KV6PassPhraseRoutines.h"
#include "loggerops/KV6LoggerPasswordCheckingRoutines.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kvw::test {
namespace {

// Runs the pass-phrase step against a simulated logger whose external memory holds a phrase
// digest, and checks the result code, the messages and the log. SetUp opens and identifies the
// logger, ProtectLogger writes the digest, and AnswerDialogs installs a hook that plays the user's
// part. CheckForPasswordInLogger then blocks in the dialog while Step works through the entries,
// so protection and answers must be in place before it is called. The dialog hook and the
// command-line phrase outlive a test, so TearDown clears both.
const QString kPhrase = QStringLiteral("Cold Chain 7");

class PassPhraseTest : public LoggerOpsTest {
protected:
    void SetUp() override
    {
        LoggerOpsTest::SetUp();
        facade->SetPreferredLoggerClass(KV6LoggerClass::Jov3a);
        SetLoggerOperationsInterface(facade.get());
        AttachJov();
        // The tests call CheckForPasswordInLogger directly, so the link must be open and the
        // logger identified by now. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(OpenCurrentLoggerInterfaceOK(QStringLiteral("test")) && IDLoggerClassTypeVersionOK());
    }

    void TearDown() override
    {
        // The hook's lambda holds this fixture's pointer, so it must go before the fixture does.
        SetPasswordDialogShownHook({});
        SetCommandLinePassPhrase({});
        LoggerOpsTest::TearDown();
    }

    void ProtectLogger(const QString& phrase)
    {
        std::uint32_t digest = 0;
        ASSERT_TRUE(PassPhraseDigest32(phrase, digest));
        jov->With([&](sim::TJovSimFirmware& f) {
            // The digest lies in external bytes 4 to 7, low byte first: 0x11223344 is stored as 44
            // 33 22 11.
            for (int i = 0; i < 4; ++i)
                f.External()[std::size_t(4 + i)] = std::uint8_t(digest >> (8 * i));
        });
    }

    // Types each entry and clicks OK ("<cancel>", or no entry left, clicks Cancel); keeps the
    // message under the field after each click.
    void AnswerDialogs(const QStringList& entries)
    {
        dialogsShown = 0;
        shownMessages.clear();
        pending = entries;
        SetPasswordDialogShownHook([this](TSubmitPasswordDialog& dialog) {
            ++dialogsShown;
            // The zero timer fires once the dialog's event loop runs, after the hook has returned.
            // With the dialog as its context, it is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, &dialog, [this, &dialog] { Step(dialog); });
        });
    }

    void Step(TSubmitPasswordDialog& dialog)
    {
        // Running out of entries cancels, so an unexpected refusal ends the test instead of
        // leaving the dialog waiting.
        const QString entry = pending.isEmpty() ? QStringLiteral("<cancel>") : pending.takeFirst();
        if (entry == QLatin1String("<cancel>")) {
            dialog.CancelBtn()->click();
            return;
        }
        dialog.PassphraseEdit()->setText(entry);
        dialog.OKBtn()->click();
        shownMessages << dialog.MessageText();
        // A dialog still visible after OK has refused the entry, so the next one is queued.
        if (dialog.isVisible())
            QTimer::singleShot(0, &dialog, [this, &dialog] { Step(dialog); });
    }

    QStringList pending;
    int dialogsShown = 0;
    QStringList shownMessages;
};

TEST_F(PassPhraseTest, ALoggerWithoutAPassPhraseIsNeverAsked)
{
    AnswerDialogs({"<cancel>"});
    QString phrase;
    EXPECT_TRUE(CheckForPasswordInLogger(phrase));
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(facade->LastResultCode(), KV6Result::OK);
}

TEST_F(PassPhraseTest, AWrongPhraseKeepsTheDialogOpenAndCancelEndsQuietly)
{
    ProtectLogger(kPhrase);
    // The first entry is refused by validation for its 33 characters, the second because it
    // differs from the phrase in case.
    AnswerDialogs({QString(33, u'x'), "cold chain 7", "<cancel>"});
    QString phrase;
    EXPECT_FALSE(CheckForPasswordInLogger(phrase));
    EXPECT_EQ(dialogsShown, 1);
    // Three entries give two messages, since Step returns on a cancel before keeping one.
    ASSERT_EQ(shownMessages.size(), 2);
    EXPECT_EQ(shownMessages[0], ValidatePassPhrase(QString(33, u'x')));
    EXPECT_NE(shownMessages[0], "OK");
    EXPECT_EQ(shownMessages[1], "Incorrect passphrase");
    EXPECT_EQ(facade->LastResultCode(), KV6Result::Canceled);
    EXPECT_TRUE(Errors().isEmpty()) << "a cancel adds no message";
}

TEST_F(PassPhraseTest, TheRightPhraseIsAcceptedAndNeverReachesTheLog)
{
    ProtectLogger(kPhrase);
    std::uint32_t digest = 0;
    ASSERT_TRUE(PassPhraseDigest32(kPhrase, digest));
    facade->SetDebugOptions({{1, 1, 1, 1}, 0});
    DebugLines log;
    SetPresenterDebugLog([&](const QString& line) { ODSLogText(line); });

    AnswerDialogs({"  " + kPhrase + " "});
    QString phrase;
    EXPECT_TRUE(CheckForPasswordInLogger(phrase)) << Errors().join('|').toStdString();
    EXPECT_EQ(phrase, kPhrase) << "the blanks around it are dropped";
    EXPECT_EQ(shownMessages, QStringList{QString()});
    EXPECT_EQ(facade->LastResultCode(), KV6Result::OK);
    SetPresenterDebugLog({});

    const QString all = log.Messages().join('\n');
    // An empty log would let the searches below pass without proving anything.
    ASSERT_FALSE(all.isEmpty());
    EXPECT_FALSE(all.contains(kPhrase));
    EXPECT_FALSE(all.contains(QString::number(digest, 16), Qt::CaseInsensitive));
    EXPECT_FALSE(all.contains(QString::number(digest)));
}

TEST_F(PassPhraseTest, ACommandLinePhraseIsUsedAndNeverAsksTheUser)
{
    ProtectLogger(kPhrase);
    AnswerDialogs({"<cancel>"});
    SetCommandLinePassPhrase(kPhrase);
    QString phrase;
    EXPECT_TRUE(CheckForPasswordInLogger(phrase));

    SetCommandLinePassPhrase(QStringLiteral("not it"));
    EXPECT_FALSE(CheckForPasswordInLogger(phrase));
    // The count spans both calls, the accepted phrase and the refused one.
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(Errors(), QStringList{"Incorrect command-line passphrase"});
    EXPECT_EQ(presenter.Requests.back().HelpContext, PasswordHelp::Incorrect);
    EXPECT_EQ(facade->LastResultCode(), KV6Result::PassphraseMismatch);
}

TEST_F(PassPhraseTest, ALoggerThatStopsAnsweringIsToldNotTakenForACancel)
{
    ProtectLogger(kPhrase);
    // The logger answers the dialog's check, then falls silent before the second submission.
    SetPasswordDialogShownHook([this](TSubmitPasswordDialog& dialog) {
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            dialog.SetCheckCallback([this](const QString& typed, QString& message) {
                // The answer is taken before the silence begins, so the dialog accepts and closes,
                // and the failure falls on the submission that follows.
                const bool accepted = WakeUpLoggerAndSubmitPassword(typed, message);
                jov->With([](sim::TJovSimFirmware& f) { f.SetSilent(true); });
                return accepted;
            });
            dialog.PassphraseEdit()->setText(kPhrase);
            dialog.OKBtn()->click();
        });
    });
    QString phrase;
    EXPECT_FALSE(CheckForPasswordInLogger(phrase));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith("No response from logger (")) << Errors()[0].toStdString();
    EXPECT_EQ(presenter.Requests.back().HelpContext, PasswordHelp::NoResponse);
    EXPECT_NE(facade->LastResultCode(), KV6Result::Canceled);
    EXPECT_NE(facade->LastResultCode(), KV6Result::OK);
}

}  // namespace
}  // namespace kvw::test
