// File icons through QFileIconProvider.
#include "shared/ui/forIcon.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace forIcon {
namespace {

// The icon drawn at exactly `pixels` × `pixels`: a smaller or non-square pixmap is centred on a
// transparent square.
QPixmap render(const QIcon& icon, int pixels) {
    // Asked at device pixel ratio 1, so the size is in real pixels; the provider may still give a
    // smaller or non-square pixmap.
    QPixmap drawn = icon.pixmap(QSize(pixels, pixels), 1.0);
    if (drawn.size() == QSize(pixels, pixels)) return drawn;
    QPixmap square(pixels, pixels);
    square.fill(Qt::transparent);
    if (!drawn.isNull()) {
        // With ratio 1, scaling and drawing work in pixels: a 16×12 pixmap asked at 16 stays 16×12
        // and is drawn at (0, 2).
        drawn.setDevicePixelRatio(1.0);
        const QPixmap scaled = drawn.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&square);
        painter.drawPixmap((pixels - scaled.width()) / 2, (pixels - scaled.height()) / 2, scaled);
    }
    return square;
}

} // namespace

QIcon GetIcon(const QString& path, int size) {
    if (path.isEmpty() || size < 1) return {};
    const QFileInfo info(path);
    if (!info.exists()) return {};
    const QFileIconProvider provider;
    QIcon icon = provider.icon(info);
    // With no icon for this file, the generic folder or file icon is used.
    if (icon.isNull())
        icon = provider.icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
    if (icon.isNull()) return {};
    QIcon result;
    // For size 16: a 16×16 and a 32×32 pixmap, so QIcon picks the sharper one on a scale-2 screen.
    result.addPixmap(render(icon, size));
    result.addPixmap(render(icon, 2 * size));
    return result;
}

} // namespace forIcon
