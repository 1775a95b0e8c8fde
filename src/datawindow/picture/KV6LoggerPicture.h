#pragma once

// The picture of a logger as it looks: its case body in the case's colour, the label, the model
// digit, an optional probe and, for a locked logger, a padlock; composed from the case appearance's
// four picture numbers. The Summary header shows it 360 pixels wide with a status badge over it,
// or a folder picture for data from a file. The pictures are drawn with QPainter at the size
// asked for; each kind has a design size that fixes its aspect ratio.

#include <QImage>
#include <QSize>

#include <cstdint>

class QPainter;

namespace kvw {

// Design sizes of the picture kinds (the reference pictures of each collection).
QSize LoggerBodyPictureSize();
QSize DigitPictureSize();
QSize FolderPictureSize(int index);  // 3 a file, 4 a web file
QSize StatusBadgePictureSize();
QSize LockPictureSize();

// Which pictures exist: the others are placeholders that draw nothing.
bool IsLoggerBodyPicture(int index);
bool IsLabelPicture(int index);
bool IsProbePicture(int index);
bool IsDigitPicture(int index);
bool IsFolderPicture(int index);
bool IsStatusBadgePicture(int index);

// Single pictures scaled to a rectangle (placeholders draw nothing). A body is drawn in the case
// colour given (00BBGGRRh), or in its own colour for a case without one.
void DrawLoggerBodyPicture(QPainter& painter, int index, std::uint32_t caseColour, int x, int y, int width, int height);
void DrawLabelPicture(QPainter& painter, int index, int x, int y, int width, int height);
void DrawProbePicture(QPainter& painter, int index, int x, int y, int width, int height);
void DrawDigitPicture(QPainter& painter, int index, int x, int y, int width, int height);
void DrawLockPicture(QPainter& painter, int x, int y, int width, int height);
void DrawFolderPicture(QPainter& painter, int index, int x, int y, int width, int height);
void DrawStatusBadgePicture(QPainter& painter, int index, int x, int y, int width, int height);

// The picture sets by the numbers the case appearances and the Summary use, as the container
// form's collections hold them.
enum class TPictureSet : std::uint8_t { LoggerBase, Label, Probe, Digit, Folder, Status };
int PictureCount(TPictureSet set);
// The design size of a picture of the set; 1 x 1 for a placeholder.
QSize PictureSize(TPictureSet set, int index);
// The picture drawn at its design size on transparent ground; a placeholder is one transparent pixel.
QImage RenderPicture(TPictureSet set, int index);

// The composite picture of a case appearance in the rectangle (x, y, width, height). With debug
// frames each layer is outlined in a colour of its own.
void DrawLoggerMimic(QPainter& painter, int x, int y, int width, int height, int caseAppearance, bool locked,
                     bool debugFrames = false);

// The Summary header picture.
inline constexpr int kSummaryPictureWidth = 360;
namespace SummaryGlyph {
inline constexpr int NoData = 0;
inline constexpr int Logger = 2;
inline constexpr int File = 3;
inline constexpr int WebFile = 4;
}  // namespace SummaryGlyph
// The glyph set of a data set's source (0 none, 1 and 2 logger, 3 and 4 file, 5 and 6 web file).
int SummaryGlyphOfSource(int dataSource);
// round(width x design height / design width) of the glyph set's picture; 1 without data.
int SummaryHeaderPictureHeight(int glyphSet);
// The logger or folder picture at (x, y), 360 wide, then the status badge at (x + 99, y + 31)
// scaled to 329 x 216. Debug frames outline the picture in grey and the badge area in orange.
void DrawSummaryHeaderPicture(QPainter& painter, int x, int y, int glyphSet, int badge, int caseAppearance,
                              bool locked, bool debugFrames = false);

}  // namespace kvw
