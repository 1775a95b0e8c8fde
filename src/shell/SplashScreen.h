#pragma once

// The splash screen: the program's name, version, platform and distributor over a picture of a
// logger while the program starts. It hides at the first click, when a dialog shows or after ten
// seconds, and is not shown again.

#include <QTimer>
#include <QWidget>

class QLabel;

namespace kvw {

class Tsplash_screen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 562;
    static constexpr int kClientHeight = 310;
    static constexpr int kShowMilliseconds = 10000;

    explicit Tsplash_screen(QWidget* parent = nullptr);

    // Shown and painted at once, with the version, platform and notice filled in.
    void ShowSplash();
    void ShowDistributor(const QString& text);

    QLabel* TitleLabel() const { return FTitleLabel; }
    QLabel* VersionLabel() const { return FVersionLabel; }
    QLabel* PlatformLabel() const { return FPlatformLabel; }
    QLabel* NoticeLabel() const { return FNoticeLabel; }
    QLabel* DistributorLabel() const { return FDistributorLabel; }
    const QTimer& Timer1() const { return FTimer1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HideSplash();

    QLabel* FTitleLabel;
    QLabel* FVersionLabel;
    QLabel* FPlatformLabel;
    QLabel* FNoticeLabel;
    QLabel* FDistributorLabel;
    QTimer FTimer1;
};

} // namespace kvw
