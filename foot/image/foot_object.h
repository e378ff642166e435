// The image object: a 32-bit blue-green-red-alpha image whose pixels live in a shared
// record of the pixel store, copied before a change when the record is shared or named.
//
// Thread safety: the pixel store (FootManager) has no lock of its own. Making, freeing,
// loading, saving, resizing and drawing images all touch it: do them on one thread at a
// time, or under one lock of the program's own (the foot command holds one for them).
// The pixels of an image whose record no other image uses may meanwhile be read and
// written (PixelPtr) on another thread.
#pragma once

#include <cstdint>
#include <string>

#include "foot/image/blend/draw_mode.h"
#include "foot/image/foot_data.h"
#include "foot/image/geometry.h"
#include "foot/platform/win32/device_context.h"
#include "foot/support/object.h"

namespace foot {

class TFrameFoot;

// A 32-bit image: 4 bytes a pixel, blue, green, red, alpha, rows top to bottom.
class TFoot : public TObject {
 public:
  // A 0 x 0 image on a new unnamed record, registered with FootManager.
  TFoot();
  // Unregisters the image and releases its record.
  ~TFoot() override;
  TFoot(const TFoot&) = delete;
  TFoot& operator=(const TFoot&) = delete;
  const char* ClassName() const override { return "TFoot"; }

  // True when the width or the height is 0.
  bool IsEmpty() const;
  // The address of pixel (x, y), or null outside the image or when there is no block.
  uint8_t* PixelPtr(int32_t x, int32_t y) const;
  // Stores p as the record's pixel block; frees nothing, changes no size.
  void SetBits(uint8_t* p);
  // Gives the image a private record (a copy) when its record is shared or named,
  // unless skip_unique.
  void MakeUnique(bool skip_unique);
  // Resizes the image; negative sizes become 0. The same size does nothing. A shared or
  // named record is left to its other users unless skip_unique; the new pixels are zero
  // where nothing was kept. Throws std::bad_alloc, changing nothing, when w * h * 4 does
  // not fit in a signed 32-bit integer or the memory is not there.
  void SetSize(int32_t w, int32_t h, bool skip_unique);
  // Describes the record in BitmapInfo for painting.
  void UpdateHeader();
  // Replaces the pixels with a w x h block: copied when copy_bits, else the record takes
  // the caller's block (to be taken back with SetBits(nullptr) before the record is
  // released). BitmapInfo is not refreshed. Always true; throws like SetSize.
  bool ReplacePixels(uint8_t* bits, int32_t w, int32_t h, bool copy_bits, bool skip_unique);
  // ReplacePixels with part index (0 to 8) of the frame set of frame (see frame_foot.h).
  // False, changing nothing, when frame or its set is null, the index is out of range or
  // the part's size is one no record can hold.
  bool AssignFramePart(TFrameFoot* frame, int32_t index, bool copy_bits, bool skip_unique);
  // Paints the whole image unscaled at the device context's origin.
  void Paint(platform::DeviceContext* dc, uint32_t rop);
  // Clips the area r of this image painted at device point p; false when nothing is left.
  bool ClipPaint(TPoint& p, TRect& r) const;

  // Draws this image, unscaled, onto dest: at dest's top-left corner, at point p, or into
  // the rectangle r of dest (repeated over the area with dfTile). mode is a draw mode
  // word (dmBlend | dfOpaqueDest, ...); opacity 0 draws nothing. dest gets a private
  // record first unless skip_unique. Nothing is raised; a draw that cannot be done leaves
  // dest's pixels alone.
  void Draw(TFoot* dest, uint8_t opacity, uint32_t mode, bool skip_unique);
  void DrawAt(TFoot* dest, TPoint p, uint8_t opacity, uint32_t mode, bool skip_unique);
  void DrawInRect(TFoot* dest, TRect r, uint8_t opacity, uint32_t mode, bool skip_unique);

  // Loading and saving by the file's extension; false when the file is missing (loading)
  // or its extension is neither ".bmp" nor ".f". A refused file or a stream failure
  // raises the library's Exception after its log entry. Saving never truncates: the new
  // file is written beside the old one and put in its place once complete and on disk,
  // so a failure leaves the old file exactly as it was.
  virtual bool LoadFromFile(const std::string& file_name);
  virtual bool SaveToFile(const std::string& file_name);

  // Readers and writers of the two formats, working on image. The readers give false
  // when the image took a record already loaded under the same completed name; they
  // raise the library's Exception when the file is refused or the stream fails, and
  // the image then holds a fresh empty record. The writers raise on stream failures,
  // leaving the file as it was.
  static bool ReadBmp(const std::string& file_name, TFoot& image);
  static bool ReadFootFile(const std::string& file_name, TFoot& image);
  static void WriteBmp(const std::string& file_name, const TFoot& image);
  static void WriteFootFile(const std::string& file_name, const TFoot& image);

  // Takes the alpha bytes from a BMP mask of the image's size: its blue, green or red
  // byte (channel 0, 1, 2) or their average (3). False without a change to the pixels
  // when the mask is missing or of another size, or the channel is none of these. A mask
  // that is refused or cannot be read raises the library's Exception after its log
  // entry, and the image's alpha bytes stay as they were.
  bool ImportAlpha(const std::string& file_name, int32_t channel, bool skip_unique);

  // Never null after creation.
  TFootData* Data = nullptr;
  // The record described for painting, filled by UpdateHeader.
  platform::BitmapInfo BitmapInfo{};
  // The draw mode a mode word with draw mode 0 (dmDefault) stands for; dmCopy at first.
  int32_t DefaultDrawMode = 1;

 protected:
  // The steps of a draw. SelectKernel resolves mode in place (mode 0 to DefaultDrawMode,
  // opacity 255 clearing dmOpacity) and picks the kernel for a draw onto dest: the
  // installed one, or the reference when the two images' pixel blocks share bytes. False
  // means nothing is drawn, and with opacity 0 a valid mode still sets kernel.
  bool SelectKernel(TBlendKernel& kernel, const TFoot& dest, uint8_t opacity, uint32_t& mode) const;
  // The tiled path, on its own copies of the rectangles; true when the draw is done.
  bool DrawTiled(TBlendKernel kernel, TFoot* dest, TRect dst_rect, TRect src_rect, uint8_t opacity,
                 uint32_t mode) const;
  // Clips both rectangles in place and fills context; true when the clipped area, at
  // least 1 x 1 and inside both images, is to be drawn.
  bool ClipDraw(TBlendContext& context, TFoot* dest, TRect& dst_rect, TRect& src_rect) const;

  // Runs after every real change of size; images made of parts rebuild themselves here.
  virtual void RebuildFrame() {}

  // True when the record has other users or a name.
  bool DataIsShared() const;

 private:
  // What every draw does after the copy-on-write step: select the kernel, then draw the
  // tiles or the one clipped area.
  void DrawArea(TFoot* dest, TRect dst_rect, uint8_t opacity, uint32_t mode) const;
};

}  // namespace foot
