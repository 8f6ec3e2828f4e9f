#include "platform/gui/qt/picture_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <limits>

namespace tavelloq::platform::gui {

PictureBoxWidget::PictureBoxWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void PictureBoxWidget::SetBytes(Bytes bytes) {
    bytes_ = std::move(bytes);
    // QImage refuses images beyond its allocation limit, so hostile sizes stay blank.
    const bool decodable = !bytes_.empty() && bytes_.size() <= std::numeric_limits<int>::max();
    image_ = decodable ? QImage::fromData(reinterpret_cast<const uchar*>(bytes_.data()),
                                          static_cast<int>(bytes_.size()))
                       : QImage();
    update();
}

void PictureBoxWidget::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (image_.isNull()) {
        return;
    }
    const QRect area = contentsRect();
    QSize size = image_.size();
    if (size.width() > area.width() || size.height() > area.height()) {
        size.scale(area.size(), Qt::KeepAspectRatio);
    }
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}

void PictureBoxWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onLeftPress_) {
        onLeftPress_();
        return;
    }
    QFrame::mousePressEvent(event);
}

}  // namespace tavelloq::platform::gui
