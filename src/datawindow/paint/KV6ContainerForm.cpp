#include "datawindow/paint/KV6ContainerForm.h"

#include "datawindow/paint/KV6PNGRoutines.h"
#include "foundation/KVWStartupLog.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QPainter>

namespace kvw {

namespace {

constexpr int kRequiredColourType = 6;
constexpr int kOverlaySize = 64;

TContainerForm*& Installed()
{
    static TContainerForm* form = nullptr;
    return form;
}

// Resource names of a folder by their lower-case form.
QHash<QString, QString> ResourceNames(const QString& folder)
{
    QHash<QString, QString> names;
    for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
        const QString path = it.next();
        QString base = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (base.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
            base.chop(4);
        names.insert(base.toLower(), path);
    }
    return names;
}

// A closed padlock, the overlay of a locked logger.
QImage LockedOverlay()
{
    QImage image(kOverlaySize, kOverlaySize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x57, 0x53), 7));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(16, 6, 32, 36), 0, 180 * 16);
    p.drawLine(QPointF(16, 24), QPointF(16, 32));
    p.drawLine(QPointF(48, 24), QPointF(48, 32));
    p.setPen(QPen(QColor(0x8F, 0x59, 0x02), 2));
    p.setBrush(QColor(0xED, 0xD4, 0x00));
    p.drawRoundedRect(QRectF(8, 30, 48, 30), 4, 4);
    return image;
}

}  // namespace

void LoadImageCollectionFromResources(const QString& name, TPictureCollection& collection, int lastIndex,
                                      const QString& resourceFolder)
{
    collection.clear();
    const QHash<QString, QString> resources = ResourceNames(resourceFolder);
    for (int i = 0; i <= lastIndex; ++i) {
        const QString resource = QString::asprintf("%s%.3d", name.toUtf8().constData(), i);
        collection.emplace_back();
        const QString path = resources.value(resource.toLower());
        if (path.isEmpty()) {
            LogStartupAlert(QStringLiteral("Resource data for image \"%1\" not found").arg(resource));
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            LogStartupError(QStringLiteral("Exception %1 loading resource data for image \"%2\"")
                                .arg(file.errorString(), resource));
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (!collection.back().loadFromData(bytes, "PNG")) {
            LogStartupError(QStringLiteral("Exception %1 loading resource data for image \"%2\"")
                                .arg(QStringLiteral("not a PNG picture"), resource));
            continue;
        }
        const int type = PNGColourType(bytes);
        if (type != kRequiredColourType)
            LogStartupAlert(QStringLiteral("Image %1 of \"%2\" collection has %3 color type (%4 required)")
                                .arg(i)
                                .arg(name, PNGColourTypeName(static_cast<unsigned>(type)),
                                     PNGColourTypeName(kRequiredColourType)));
    }
}

TContainerForm::TContainerForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TContainerForm"));
    setWindowTitle(QStringLiteral("Pictures"));
    MiscellaneousPNGImageCollection = {LockedOverlay()};
    TestFlagPNGImageCollection = {QImage(), QImage()};
    LoadImageCollections();
    Installed() = this;
}

TContainerForm::~TContainerForm()
{
    if (Installed() == this)
        Installed() = nullptr;
}

void TContainerForm::LoadImageCollections(const QString& resourceFolder)
{
    struct Row {
        const char* Name;
        TPictureCollection* Collection;
        int LastIndex;
    };
    const Row rows[] = {{"Logger", &LoggerBaseImageCollection, 20}, {"Label", &LabelBaseImageCollection, 22},
                        {"Probe", &ProbeBaseImageCollection, 7},    {"Digit", &DigitBaseImageCollection, 12},
                        {"Folder", &FolderBaseImageCollection, 5},  {"Status", &StatusBaseImageCollection, 9}};
    for (const Row& row : rows)
        LoadImageCollectionFromResources(QString::fromLatin1(row.Name), *row.Collection, row.LastIndex,
                                         resourceFolder);
}

TContainerForm* ProgramContainerForm()
{
    return Installed();
}

}  // namespace kvw
