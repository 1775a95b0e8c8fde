#pragma once

// The hidden form that holds the PNG picture collections the logger picture and other views are
// composed from. Each collection is filled from numbered picture resources ("Logger000" ...);
// missing or wrong pictures never stop the program: they are reported in the start-up log and
// leave an empty picture at their index, so that indexes always match.

#include <QImage>
#include <QString>
#include <QWidget>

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

    // Loads the six collections in order (the initialisation loads them once more).
    void LoadImageCollections(const QString& resourceFolder = kPictureResourceFolder);

    TPictureCollection LoggerBaseImageCollection;
    TPictureCollection LabelBaseImageCollection;
    TPictureCollection ProbeBaseImageCollection;
    TPictureCollection DigitBaseImageCollection;
    TPictureCollection FolderBaseImageCollection;
    TPictureCollection StatusBaseImageCollection;
    TPictureCollection MiscellaneousPNGImageCollection; // 0: the locked overlay
    TPictureCollection TestFlagPNGImageCollection;

    // Reference sizes of the Summary picture (0 when the picture is missing).
    int GetLoggerImageWidth() const { return Width(LoggerBaseImageCollection, 5); }
    int GetLoggerImageHeight() const { return Height(LoggerBaseImageCollection, 5); }
    int GetDigitImageWidth() const { return Width(DigitBaseImageCollection, 2); }
    int GetDigitImageHeight() const { return Height(DigitBaseImageCollection, 2); }
    int GetFolder3ImageWidth() const { return Width(FolderBaseImageCollection, 3); }
    int GetFolder3ImageHeight() const { return Height(FolderBaseImageCollection, 3); }
    int GetFolder4ImageWidth() const { return Width(FolderBaseImageCollection, 4); }
    int GetFolder4ImageHeight() const { return Height(FolderBaseImageCollection, 4); }
    int GetStatusImageWidth() const { return Width(StatusBaseImageCollection, 3); }
    int GetStatusImageHeight() const { return Height(StatusBaseImageCollection, 3); }
    int GetMiscImageWidth() const { return Width(MiscellaneousPNGImageCollection, 0); }
    int GetMiscImageHeight() const { return Height(MiscellaneousPNGImageCollection, 0); }

private:
    static int Width(const TPictureCollection& c, std::size_t i) { return i < c.size() ? c[i].width() : 0; }
    static int Height(const TPictureCollection& c, std::size_t i) { return i < c.size() ? c[i].height() : 0; }
};

// The program's container form (the last one created and not yet destroyed), or none.
TContainerForm* ProgramContainerForm();

}  // namespace kvw
