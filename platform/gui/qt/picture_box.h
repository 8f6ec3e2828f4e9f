#pragma once
// The picture box: keeps the bytes it was given and shows them as an image when
// they decode (scaled down to fit, aspect kept, centred), blank otherwise.

#include <QFrame>
#include <QImage>
#include <functional>

#include "platform/text_types.h"

namespace tavelloq::platform::gui {

class PictureBoxWidget : public QFrame {
    Q_OBJECT

  public:
    explicit PictureBoxWidget(QWidget* parent = nullptr);

    void SetBytes(Bytes bytes);
    const Bytes& bytes() const { return bytes_; }
    // The decoded image; null when the bytes are not an image.
    const QImage& image() const { return image_; }

    // Called for a press of the left button.
    void SetLeftPressHandler(std::function<void()> handler) { onLeftPress_ = std::move(handler); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    Bytes bytes_;
    QImage image_;
    std::function<void()> onLeftPress_;
};

}  // namespace tavelloq::platform::gui
