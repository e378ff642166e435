// A tour of the library: images sharing one pixel record, copy-on-write, painting onto a
// device context, and the library's own error with its log entry.
#include <foot/foot.h>

#include <cstdio>

int main() {
  foot::LibraryOptions options;
  options.log_path = "/tmp/foot-demo.log";
  foot::InitLibrary(std::move(options));

  auto* a = new foot::TFoot();
  a->SetSize(249, 241, false);
  for (int32_t y = 0; y < 241; ++y) {
    for (int32_t x = 0; x < 249; ++x) {
      uint8_t* p = a->PixelPtr(x, y);
      p[0] = static_cast<uint8_t>(x);  // blue follows the column
      p[1] = static_cast<uint8_t>(y);  // green follows the row
      p[2] = 128;
      p[3] = 255;
    }
  }
  std::printf("image a: %d x %d, %d bytes, records in the store: %d\n", a->Data->Width,
              a->Data->Height, a->Data->ByteSize, foot::FootManager->DataCount);

  // b shares a's record; changing b's size gives b a record of its own.
  auto* b = new foot::TFoot();
  foot::FootManager->ReleaseData(b->Data, foot::KindFootData);
  b->Data = a->Data;
  ++a->Data->RefCount;
  std::printf("b shares a's record: RefCount %d\n", a->Data->RefCount);
  b->SetSize(10, 10, false);
  std::printf("after b.SetSize(10, 10): a is %d x %d (RefCount %d), b is %d x %d\n", a->Data->Width,
              a->Data->Height, a->Data->RefCount, b->Data->Width, b->Data->Height);

  foot::platform::DeviceContext dc(249, 241);
  a->Paint(&dc, foot::platform::SRCCOPY);
  std::printf("painted; device pixel (100, 50) = %08X\n", dc.Pixel(100, 50));

  try {
    foot::TAList list;
    list.GetItem(3);
  } catch (const foot::Exception& e) {
    std::printf("caught the library's error: \"%s\" at %s (log: %s)\n", e.Message.c_str(),
                e.Location.c_str(), foot::LogStream.Path().c_str());
  }

  delete b;
  delete a;
  foot::DoneLibrary();
  return 0;
}
