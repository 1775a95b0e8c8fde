#include "shell/DeferredIcon.h"

#include <QFile>
#include <QIconEngine>

namespace kvw {

namespace {

class TDeferredIconEngine : public QIconEngine {
public:
    TDeferredIconEngine(const QString& file, const QString& themeName) : FFile(file), FTheme(themeName) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    // Menus and toolbars ask this of every action they take: our own picture answers it unread.
    bool isNull() override { return FLoaded || !QFile::exists(FFile) ? Icon().isNull() : false; }
    QString key() const override { return QStringLiteral("kvwDeferredIcon"); }
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
    const QIcon& Icon()
    {
        if (!FLoaded) {
            const QIcon ours(FFile);
            FIcon = FTheme.isEmpty() ? ours : QIcon::fromTheme(FTheme, ours);
            FLoaded = true;
        }
        return FIcon;
    }

    QString FFile;
    QString FTheme;
    QIcon FIcon;
    bool FLoaded = false;
};

} // namespace

QIcon DeferredIcon(const QString& file, const QString& themeName)
{
    return QIcon(new TDeferredIconEngine(file, themeName));
}

} // namespace kvw
