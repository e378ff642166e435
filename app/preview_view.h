// Shows a device context's surface: the window's preview picture.
#pragma once

#include <QWidget>

#include "foot/platform/win32/device_context.h"

namespace footprep {

class PreviewView : public QWidget {
 public:
  PreviewView(int width, int height, QWidget* parent);
  foot::platform::DeviceContext* Dc() { return &dc_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  foot::platform::DeviceContext dc_;
};

}  // namespace footprep
