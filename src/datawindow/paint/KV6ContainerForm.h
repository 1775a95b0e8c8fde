#pragma once

// The hidden form that holds the picture collections the logger picture and other views are
// composed from. The pictures are the ones the program draws itself (datawindow/picture), each
// rendered at its design size; placeholders are one transparent pixel, so that indexes always
// match and no picture is ever missing. A collection is rendered when it is first read: start-up
// draws nothing, and the reference sizes come from the design sizes without drawing.

#include "datawindow/picture/KV6LoggerPicture.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

namespace kvw {

using TPictureCollection = std::vector<QImage>;

// Where the picture resources are looked up (a Qt resource folder); names match without regard to case.
inline const QString kPictureResourceFolder = QStringLiteral(":/pictures");

// Clears the collection and fills pictures 0..lastIndex from the resources name + "%.3d".
void LoadImageCollectionFromResources(const QString& name, TPictureCollection& collection, int lastIndex,
                                      const QString& resourceFolder = kPictureResourceFolder);

class TContainerForm : public QWidget {
    Q_OBJECT
public:
    explicit TContainerForm(QWidget* parent = nullptr);
    ~TContainerForm() override;
    TContainerForm(const TContainerForm&) = delete;
    TContainerForm& operator=(const TContainerForm&) = delete;

    // Drops what was rendered: the collections are drawn afresh when next read.
    void LoadImageCollections();

    const TPictureCollection& LoggerBaseImageCollection() const { return Collection(TPictureSet::LoggerBase); }
    const TPictureCollection& LabelBaseImageCollection() const { return Collection(TPictureSet::Label); }
    const TPictureCollection& ProbeBaseImageCollection() const { return Collection(TPictureSet::Probe); }
    const TPictureCollection& DigitBaseImageCollection() const { return Collection(TPictureSet::Digit); }
    const TPictureCollection& FolderBaseImageCollection() const { return Collection(TPictureSet::Folder); }
    const TPictureCollection& StatusBaseImageCollection() const { return Collection(TPictureSet::Status); }
    const TPictureCollection& MiscellaneousPNGImageCollection() const; // 0: the locked overlay
    const TPictureCollection& TestFlagPNGImageCollection() const { return testFlags_; }

    // Reference sizes of the Summary picture.
    int GetLoggerImageWidth() const { return PictureSize(TPictureSet::LoggerBase, 5).width(); }
    int GetLoggerImageHeight() const { return PictureSize(TPictureSet::LoggerBase, 5).height(); }
    int GetDigitImageWidth() const { return PictureSize(TPictureSet::Digit, 2).width(); }
    int GetDigitImageHeight() const { return PictureSize(TPictureSet::Digit, 2).height(); }
    int GetFolder3ImageWidth() const { return PictureSize(TPictureSet::Folder, 3).width(); }
    int GetFolder3ImageHeight() const { return PictureSize(TPictureSet::Folder, 3).height(); }
    int GetFolder4ImageWidth() const { return PictureSize(TPictureSet::Folder, 4).width(); }
    int GetFolder4ImageHeight() const { return PictureSize(TPictureSet::Folder, 4).height(); }
    int GetStatusImageWidth() const { return PictureSize(TPictureSet::Status, 3).width(); }
    int GetStatusImageHeight() const { return PictureSize(TPictureSet::Status, 3).height(); }
    int GetMiscImageWidth() const { return LockPictureSize().width(); }
    int GetMiscImageHeight() const { return LockPictureSize().height(); }

private:
    static constexpr std::size_t kSetCount = 6;
    const TPictureCollection& Collection(TPictureSet set) const;

    mutable std::array<std::optional<TPictureCollection>, kSetCount> collections_;
    mutable std::optional<TPictureCollection> miscellaneous_;
    TPictureCollection testFlags_;
};

// The program's container form (the last one created and not yet destroyed), or none.
TContainerForm* ProgramContainerForm();

}  // namespace kvw
