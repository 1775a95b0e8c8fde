#pragma once

// The about box: the program's version, platform, distributor, installation and settings file,
// the maker's contact addresses, and a hidden key sequence that switches diagnostics on. Also the
// texts it shares with the splash screen.

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

namespace kvw {

struct DistributorSettings;

// "Version 6.1" and, on the next line, the edition words.
QString AboutVersionText();
// The six distributor lines, one per line.
QString AboutDistributorText(const DistributorSettings& distributor);
// The maker's notice for a year.
QString MakerNoticeText(int year);
// A text with carriage returns as the lines a label shows.
QString LabelLines(const QString& text);

inline const QString kContactEmail = QStringLiteral("support@kelvanorix.com");
inline const QString kContactWebsite = QStringLiteral("https://www.kelvanorix.com/");
inline const QString kContactWebHelp = QStringLiteral("https://help.kelvanorix.com/kvw/");

class Tabout_box : public QDialog
{
    Q_OBJECT
public:
    // The letters of the hidden sequence, in any order, each at least once and nothing else.
    static constexpr std::array<Qt::Key, 5> kDiagnosticsKeys = {Qt::Key_D, Qt::Key_I, Qt::Key_A, Qt::Key_G,
                                                                 Qt::Key_S};

    explicit Tabout_box(QWidget* parent = nullptr);

    // Fills the texts and forgets the key sequence; exec() does so before it shows the box.
    void FormShow();
    int exec() override;

    QLabel* TitleLabel() const { return FTitleLabel; }
    QLabel* VersionLabel() const { return FVersionLabel; }
    QLabel* SettingsLabel() const { return FSettingsLabel; }
    QLabel* PlatformLabel() const { return FPlatformLabel; }
    QLabel* NoticeLabel() const { return FNoticeLabel; }
    QLabel* DistributorLabel() const { return FDistributorLabel; }
    QLabel* EmailLabel() const { return FEmailLabel; }
    QLabel* WebsiteLabel() const { return FWebsiteLabel; }
    QLabel* WebHelpLabel() const { return FWebHelpLabel; }
    QPushButton* OKButton() const { return FOKButton; }

    // What a click on a contact label opens (mailto: for the e-mail address).
    static QString ContactTarget(const QLabel& label, bool email);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* ContactLabel(const QString& caption, const QString& address, const char* name, bool email);
    void KeyPressed(int key);

    QLabel* FTitleLabel;
    QLabel* FVersionLabel;
    QLabel* FNoticeLabel;
    QLabel* FPlatformLabel;
    QLabel* FDistributorLabel;
    QLabel* FSettingsLabel;
    QLabel* FEmailLabel = nullptr;
    QLabel* FWebsiteLabel = nullptr;
    QLabel* FWebHelpLabel = nullptr;
    QPushButton* FOKButton;
    unsigned FKeyState = 0;
};

} // namespace kvw
