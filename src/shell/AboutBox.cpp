/*
 * Builds the About dialog, fills in its texts and reacts to its contact links and key presses. The
 * constructor creates the widgets and installs the dialog as event filter on itself and its
 * children. exec() runs FormShow() before the modal loop, so texts, settings and key state are
 * fresh at each opening. From then on eventFilter() sees input first: it opens a clicked contact,
 * closes on Escape and hands other keys to KeyPressed(), which can switch on the program's
 * diagnostic flags.
 */
#include "shell/AboutBox.h"

#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/KV6VersionReporting.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ProgramFolders.h"
#include "foundation/UserInterfacePresenter.h"
#include "foundation/ui/KVWTranslationForms.h"
#include "settings/ProgramSettings.h"
#include "settings/ProgramState.h"

#include <QDate>

#include <algorithm>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvw {

namespace {

constexpr int kClientWidth = 560;
constexpr int kClientHeight = 308;
constexpr int kCaptionId = 1200;
constexpr int kTitleId = 600;
constexpr int kVersionId = 601;
constexpr int kOKId = 130;
// Bits 0 to 4 stand for the five diagnostic letters and bit 5 for any other key, so kAllLetters is
// 31 and a spoiled state, being 32 or more, can never equal it.
constexpr unsigned kSpoiled = 1U << 5;
constexpr unsigned kAllLetters = (1U << 5) - 1;

QLabel* NewLabel(QWidget* parent, const char* name, bool wrap = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(wrap);
    return label;
}

} // namespace

// Lines are separated by a carriage return here and in AboutDistributorText, so the result has to
// go through LabelLines before a label shows it. Only the version part is translated.
QString AboutVersionText()
{
    return TranslateFormatById(QStringLiteral("Version %s"), {ProgramShortVersionText()}, kVersionId) +
           QStringLiteral("\r") + QStringLiteral("Kelvanorix Retail Release Build with LCD Logger support");
}

// Empty distributor lines are kept and appear as blank lines.
QString AboutDistributorText(const DistributorSettings& distributor)
{
    QStringList lines;
    for (const QString& line : distributor.Lines)
        lines << line;
    return lines.join(QLatin1Char('\r'));
}

QString MakerNoticeText(int year)
{
    return SafeFormat(QStringLiteral("Copyright © %d Kelvanorix International Ltd.  All rights reserved."), {year});
}

QString LabelLines(const QString& text)
{
    // The pair must be replaced before the single carriage return; in the other order "a\r\nb"
    // would end up with two line breaks. The copy is needed because replace changes the string in
    // place.
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

Tabout_box::Tabout_box(QWidget* parent)
    : QDialog(parent), FTitleLabel(NewLabel(this, "TitleLabel")), FVersionLabel(NewLabel(this, "VersionLabel")),
      FNoticeLabel(NewLabel(this, "NoticeLabel", true)), FPlatformLabel(NewLabel(this, "PlatformLabel", true)),
      FDistributorLabel(NewLabel(this, "DistributorLabel", true)), FSettingsLabel(NewLabel(this, "SettingsLabel", true)),
      FOKButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("Tabout_box"));
    SetTag(this, kCaptionId);
    resize(kClientWidth, kClientHeight);
    QFont title = FTitleLabel->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.6);
    FTitleLabel->setFont(title);
    FOKButton->setObjectName(QStringLiteral("OKButton"));
    FOKButton->setDefault(true);
    auto* contacts = new QGridLayout;
    FEmailLabel = ContactLabel(QStringLiteral("Email:"), kContactEmail, "EmailAddressLabel", true);
    FWebsiteLabel = ContactLabel(QStringLiteral("Website:"), kContactWebsite, "WebsiteAddressLabel", false);
    FWebHelpLabel = ContactLabel(QStringLiteral("Web help:"), kContactWebHelp, "WebHelpAddressLabel", false);
    int row = 0;
    // The caption travels from ContactLabel to this loop as a property of the address label, and
    // row moves on only after both cells are placed.
    for (QLabel* address : {FEmailLabel, FWebsiteLabel, FWebHelpLabel}) {
        contacts->addWidget(new QLabel(address->property("caption").toString(), this), row, 0);
        contacts->addWidget(address, row++, 1);
    }
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : {FTitleLabel, FVersionLabel, FPlatformLabel, FNoticeLabel, FDistributorLabel, FSettingsLabel})
        layout->addWidget(label);
    layout->addLayout(contacts);
    layout->addWidget(FOKButton, 0, Qt::AlignRight);
    connect(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
    // The box sees every key first.
    installEventFilter(this);
    // Has to come after all widgets exist, since a child added later would not be filtered and its
    // keys and clicks would go unseen.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

QLabel* Tabout_box::ContactLabel(const QString& caption, const QString& address, const char* name, bool email)
{
    auto* label = NewLabel(this, name);
    label->setText(address);
    label->setProperty("caption", caption);
    label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    label->setCursor(Qt::PointingHandCursor);
    // The presence of this property marks a label as clickable, and its value only chooses the
    // kind of link. Web addresses therefore carry false rather than lacking the property.
    label->setProperty("email", email);
    return label;
}

// The target is built from the label's current text, so what the user sees is what gets opened; an
// email address is wrapped in a mailto link with a subject and an empty body.
QString Tabout_box::ContactTarget(const QLabel& label, bool email)
{
    if (!email)
        return label.text();
    return SafeFormat(QStringLiteral("mailto:%s?subject=Email enquiry from KVW&body="), {label.text()});
}

void Tabout_box::FormShow()
{
    // Runs before the explicit texts below so that those have the last word.
    TranslateForm(this);
    setWindowTitle(TranslateText(QStringLiteral("About Kelvanorix"), kCaptionId));
    FTitleLabel->setText(TranslateText(QStringLiteral("Kelvanorix for Linux"), kTitleId));
    FOKButton->setText(TranslateText(QStringLiteral("&OK"), kOKId));
    FVersionLabel->setText(LabelLines(AboutVersionText() + QStringLiteral("\r") + GetInstallationTypeText()));
    FSettingsLabel->setText(QStringLiteral("Using settings in ") + GetINIFileName());
    FPlatformLabel->setText(WindowsVersionText());
    FNoticeLabel->setText(MakerNoticeText(QDate::currentDate().year()));
    FDistributorLabel->setText(LabelLines(AboutDistributorText(GlobalSettings().Distributor)));
    // Each opening starts a new attempt, which also clears a state spoiled by a wrong key.
    FKeyState = 0;
}

// Texts are filled only on this path; showing the dialog by another call, such as show(), would
// leave these labels empty.
int Tabout_box::exec()
{
    FormShow();
    return QDialog::exec();
}

// Collects letters as bits, so their order does not matter and repeating one changes nothing. Any
// other key, even Shift or Tab, sets the spoiled bit, and no later letter can complete the set
// until FormShow() resets it.
void Tabout_box::KeyPressed(int key)
{
    const auto* letter = std::find(kDiagnosticsKeys.begin(), kDiagnosticsKeys.end(), key);
    const unsigned before = FKeyState;
    FKeyState |= letter != kDiagnosticsKeys.end() ? 1U << (letter - kDiagnosticsKeys.begin()) : kSpoiled;
    // A key passed on to the box after its control ignored it counts once: only completing acts.
    if (FKeyState != kAllLetters || before == kAllLetters)
        return;
    // These flags belong to the program state, so they stay set after the dialog closes; the beep
    // is the only sign given here.
    StartupFlags& flags = GlobalProgramState().Startup;
    flags.Diagnostics = true;
    flags.ShowDebug = true;
    Presenter().Beep();
}

bool Tabout_box::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = qobject_cast<QLabel*>(watched);
        // Tests whether the property exists, not whether it is true; otherwise clicks on the web
        // addresses would be ignored.
        if (label != nullptr && label->property("email").isValid()) {
            ShellOpen(ContactTarget(*label, label->property("email").toBool()));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Handled before KeyPressed so that it never counts as a key, and consumed so that the
        // dialog is not asked to close a second time.
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        // The key is only noted, and the event then continues as usual, so Enter still reaches the
        // default button.
        KeyPressed(key);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kvw
