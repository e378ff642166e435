#include "preview_view.h"

#include <QImage>
#include <QPainter>

namespace footprep {

PreviewView::PreviewView(int width, int height, QWidget* parent)
    : QWidget(parent), dc_(width, height) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewView::paintEvent(QPaintEvent* /*event*/) {
  // The surface's rows are 32-bit pixels with an opaque unused byte: Qt's RGB32.
  const QImage surface(reinterpret_cast<const uchar*>(dc_.Bits()), dc_.Width(), dc_.Height(),
                       dc_.Width() * 4, QImage::Format_RGB32);
  QPainter painter(this);
  // Pixels are scaled to a dense screen by repeating them, never by smoothing.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(rect(), surface);
}

}  // namespace footprep
