#pragma once

// The five picture buttons that explain a data window's data set (Comments, Saturation, Battery,
// Digest, Information), moved into the header of the active tab. Each shows a picture that sums up
// a state and carries a long hint; the texts and choices are the information texts module's.

#include <QIcon>
#include <QWidget>

#include <array>

class QToolButton;

namespace kvw {

class TKV6MDIChildDataForm;

class TKV6InfoButtons : public QWidget {
public:
    explicit TKV6InfoButtons(TKV6MDIChildDataForm& window, QWidget* parent = nullptr);

    // Battery, comments, digest, information and saturation, in this order.
    void UpdateChildInfoButtons();

    QToolButton* CommentsButton() const { return comments_; }
    QToolButton* SaturationButton() const { return saturation_; }
    QToolButton* BatteryButton() const { return battery_; }
    QToolButton* DigestButton() const { return digest_; }
    QToolButton* InformationButton() const { return information_; }
    // The picture index each button shows now.
    int CommentsPicture() const { return commentsPicture_; }
    int SaturationPicture() const { return saturationPicture_; }
    int BatteryPicture() const { return batteryPicture_; }
    int DigestPicture() const { return digestPicture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* AddButton(const QString& name, const QString& hint);
    void UpdateDatasetInformationButton();
    void ToggleComments();

    TKV6MDIChildDataForm& window_;
    QToolButton* comments_ = nullptr;
    QToolButton* saturation_ = nullptr;
    QToolButton* battery_ = nullptr;
    QToolButton* digest_ = nullptr;
    QToolButton* information_ = nullptr;
    std::array<QWidget*, 5> spacers_{};
    int commentsPicture_ = 0;
    int saturationPicture_ = 0;
    int batteryPicture_ = 0;
    int digestPicture_ = 0;
};

// The pictures of the buttons, drawn once: 12 battery levels, 4 comment states, 11 digest
// states, 3 saturation kinds and the information picture.
QIcon InfoButtonPicture(const QString& list, int index);

}  // namespace kvw
