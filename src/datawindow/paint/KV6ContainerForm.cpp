/*
 * Keeps picture collections that are rendered on first reading and then reused, and can also fill
 * a collection from PNG resources. Collection asks PictureCount and RenderPicture for a set's
 * pictures and stores them in an optional, which LoadImageCollections empties again. The
 * constructor and destructor keep one shared pointer up to date, which ProgramContainerForm hands
 * out. The resource loader works apart from the form and reports its problems to the startup log.
 */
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

// Returns a reference to the pointer itself, so the constructor and destructor can assign through
// it.
TContainerForm*& Installed()
{
    static TContainerForm* form = nullptr;
    return form;
}

// Resource names of a folder by their lower-case form.
QHash<QString, QString> ResourceNames(const QString& folder)
{
    QHash<QString, QString> names;
    // Only files directly in the folder are listed; subfolders are not entered.
    for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
        const QString path = it.next();
        QString base = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (base.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
            base.chop(4);
        // Names that differ only in case share one key, and the one found last replaces the
        // earlier.
        names.insert(base.toLower(), path);
    }
    return names;
}

}  // namespace

void LoadImageCollectionFromResources(const QString& name, TPictureCollection& collection, int lastIndex,
                                      const QString& resourceFolder)
{
    collection.clear();
    const QHash<QString, QString> resources = ResourceNames(resourceFolder);
    for (int i = 0; i <= lastIndex; ++i) {
        // Numbers are padded to at least three digits: name "Pic" and index 7 give "Pic007".
        const QString resource = QString::asprintf("%s%.3d", name.toUtf8().constData(), i);
        // The entry is added before anything can fail, so a picture that is not found or not
        // readable leaves a null image at its index and later indexes do not shift.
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
        // Another colour type is only logged; the picture stays in the collection.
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
    // Two flag pictures kept with the form for no view: placeholders.
    QImage placeholder(1, 1, QImage::Format_ARGB32_Premultiplied);
    placeholder.fill(Qt::transparent);
    testFlags_ = {placeholder, placeholder};
    Installed() = this;
}

TContainerForm::~TContainerForm()
{
    // A form that was already replaced must not clear its successor. If A and then B are created,
    // destroying A leaves B installed.
    if (Installed() == this)
        Installed() = nullptr;
}

void TContainerForm::LoadImageCollections()
{
    // This destroys the images, so references obtained earlier from the collection getters must
    // not be used afterwards.
    for (auto& collection : collections_)
        collection.reset();
    miscellaneous_.reset();
}

const TPictureCollection& TContainerForm::Collection(TPictureSet set) const
{
    // A set whose number is not below kSetCount makes at() throw, so a new set also needs a larger
    // kSetCount.
    std::optional<TPictureCollection>& collection = collections_.at(static_cast<std::size_t>(set));
    if (!collection) {
        TPictureCollection pictures;
        for (int i = 0; i < PictureCount(set); ++i)
            pictures.push_back(RenderPicture(set, i));
        // Stored only when complete; an exception while rendering leaves the optional empty and
        // the next reading starts over.
        collection = std::move(pictures);
    }
    return *collection;
}

const TPictureCollection& TContainerForm::MiscellaneousPNGImageCollection() const
{
    if (!miscellaneous_) {
        QImage lock(LockPictureSize(), QImage::Format_ARGB32_Premultiplied);
        lock.fill(Qt::transparent);
        QPainter painter(&lock);
        DrawLockPicture(painter, 0, 0, lock.width(), lock.height());
        // The painter must finish before the image is copied into the collection.
        painter.end();
        miscellaneous_ = TPictureCollection{lock};
    }
    return *miscellaneous_;
}

TContainerForm* ProgramContainerForm()
{
    return Installed();
}

}  // namespace kvw
