#include "shell/DeferredIcon.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <functional>
#include <optional>
#include <utility>

namespace kvw {

namespace {

class TDeferredIconEngine : public QIconEngine {
public:
    // `knownPresent` tells, without reading the picture, that it is there to be read.
    TDeferredIconEngine(std::function<QIcon()> make, std::function<bool()> knownPresent)
        : FMake(std::move(make)), FKnownPresent(std::move(knownPresent))
    {
    }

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
    // Menus and toolbars ask this of every action they take: a picture known to be there answers it unread.
    bool isNull() override { return FLoaded || !FKnownPresent() ? Icon().isNull() : false; }
    QString key() const override { return QStringLiteral("kvwDeferredIcon"); }
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
    const QIcon& Icon()
    {
        if (!FLoaded) {
            FIcon = FMake();
            FLoaded = true;
        }
        return FIcon;
    }

    std::function<QIcon()> FMake;
    std::function<bool()> FKnownPresent;
    QIcon FIcon;
    bool FLoaded = false;
};

// Pictures every toolbar or data window asks for when made, though few are ever drawn.
bool DeferredStandardIcon(QStyle::StandardPixmap standardIcon)
{
    switch (standardIcon) {
    case QStyle::SP_ToolBarHorizontalExtensionButton:
    case QStyle::SP_ToolBarVerticalExtensionButton:
    case QStyle::SP_TitleBarMenuButton:
    case QStyle::SP_TitleBarMinButton:
    case QStyle::SP_TitleBarMaxButton:
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_TitleBarNormalButton:
    case QStyle::SP_TitleBarShadeButton:
    case QStyle::SP_TitleBarUnshadeButton:
    case QStyle::SP_TitleBarContextHelpButton: return true;
    default: return false;
    }
}

// The style Qt chose, with the overflow-button and window-menu pictures asked of it when first drawn.
class TDeferredStandardIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const override
    {
        // The option is kept by value, as the caller's lives only for this call; only a plain one is
        // taken. The asking widget holds the button the picture is for, so it outlives its drawing.
        if (!DeferredStandardIcon(standardIcon) || (option != nullptr && option->type != QStyleOption::SO_Default))
            return QProxyStyle::standardIcon(standardIcon, option, widget);
        const QPointer<QStyle> base(baseStyle());
        const std::optional<QStyleOption> asked = option != nullptr ? std::optional(*option) : std::nullopt;
        const QPointer<const QWidget> asker(widget);
        return QIcon(new TDeferredIconEngine(
            [base, standardIcon, asked, asker] {
                return base.isNull() ? QIcon() : base->standardIcon(standardIcon, asked ? &*asked : nullptr, asker.data());
            },
            [] { return true; }));
    }
};

} // namespace

QIcon DeferredIcon(const QString& file, const QString& themeName)
{
    return QIcon(new TDeferredIconEngine(
        [file, themeName] {
            const QIcon ours(file);
            return themeName.isEmpty() ? ours : QIcon::fromTheme(themeName, ours);
        },
        [file] { return QFile::exists(file); }));
}

void DeferUnshownStandardIcons()
{
    // A fresh base made by name, as the proxy owns its base and the application the style it has;
    // a style no factory makes (or this one, asked twice) is left as it is.
    QStyle* const base = QStyleFactory::create(QApplication::style()->name());
    if (base != nullptr)
        QApplication::setStyle(new TDeferredStandardIconStyle(base));
}

} // namespace kvw
