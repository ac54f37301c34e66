#include "controls/SymbolIcon.h"
#include "base/LogCategories.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

namespace vx {

namespace {

const QHash<QString, QString>& table() {
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> out;
        QFile f(QStringLiteral(":/icons/symbols.json"));
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcUi, "Velantrix: the icon table is missing from the program's resources");
            return out;
        }
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), QStringLiteral(":/icons/") + it.value().toString());
        return out;
    }();
    return t;
}

void warnUnknown(const QString& symbol) {
    static QSet<QString> warned;
    if (warned.contains(symbol)) return;
    warned.insert(symbol);
    qCWarning(lcUi, "Velantrix: no icon for the symbol \"%s\"", qPrintable(symbol));
}

} // namespace

QStringList SymbolIcon::names() {
    QStringList n = table().keys();
    n.sort();
    return n;
}

std::optional<QString> SymbolIcon::file(const QString& symbol) {
    const auto it = table().constFind(symbol);
    if (it == table().constEnd()) return std::nullopt;
    return *it;
}

QPixmap SymbolIcon::pixmap(const QString& symbol, double side, const QColor& color, qreal devicePixelRatio) {
    const auto path = file(symbol);
    if (!path) {
        warnUnknown(symbol);
        return {};
    }
    const int px = std::max(1, int(std::ceil(side * devicePixelRatio)));
    const QString key = QStringLiteral("vxsym:%1:%2:%3").arg(symbol).arg(px).arg(color.rgba(), 8, 16);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        cached.setDevicePixelRatio(devicePixelRatio);
        return cached;
    }
    // Render the shape, then paint the colour through it: the SVGs draw in one colour only.
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(*path);
        renderer.render(&p, QRectF(0, 0, px, px));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), color);
    }
    QPixmap out = QPixmap::fromImage(std::move(img));
    QPixmapCache::insert(key, out);
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

QIcon SymbolIcon::icon(const QString& symbol, const QColor& color) {
    QIcon icon;
    for (int side : {16, 24, 32, 48}) {
        const QPixmap pm = pixmap(symbol, side, color);
        if (pm.isNull()) return {};
        icon.addPixmap(pm);
    }
    return icon;
}

void SymbolIcon::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color) {
    const double s = std::min(rect.width(), rect.height());
    if (s <= 0) return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(symbol, s, color, dpr);
    if (pm.isNull()) return;
    painter.drawPixmap(QRectF(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s), pm,
                       QRectF(pm.rect()));
}

} // namespace vx
