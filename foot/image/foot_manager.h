// The pixel store: the one manager that owns every pixel record and frame set, shares
// them by reference count and by name, and registers every live image object.
//
// Thread safety: the store has no lock of its own. Every call that makes, frees, finds or
// releases a record or an image runs on one thread at a time, or under one lock of the
// program's own (the foot command holds one around all its store work).
#pragma once

#include <cstdint>
#include <string>

#include "foot/image/foot_data.h"
#include "foot/support/object.h"
#include "foot/support/pointer_list.h"

namespace foot {

// The pixel store's manager: three unguarded lists of records, frame sets and images.
class TFootManager : public TObject {
 public:
  TFootManager();
  // Frees the three lists; records and images still registered are left alone.
  ~TFootManager() override;
  TFootManager(const TFootManager&) = delete;
  TFootManager& operator=(const TFootManager&) = delete;
  const char* ClassName() const override { return "TFootManager"; }

  // Kind is KindFootData or KindFrameData; any other kind makes each operation do
  // nothing and return null, -1 or false.

  // A new zero-filled record of the kind with RefCount 1, registered.
  void* NewData(int32_t kind);
  // The record an image is to use for name: a live record of that name (one more user)
  // when ShareByName finds one, else a new named record for the caller to fill. found
  // says whether the record already holds the file's pixels. An empty name gives null
  // and leaves found alone.
  void* AcquireData(const std::string& name, int32_t kind, bool& found);
  // Drops one reference; the last frees the record and its pixel blocks. False for null.
  bool ReleaseData(void* rec, int32_t kind);
  // Index of the first live record named name, or -1. An image record's name is its
  // file's completed name and matches only the same bytes (file names are case-sensitive
  // on this host, platform::FileNamesEqual); a frame set's name is a label and matches
  // whatever the case of the letters A-Z.
  int32_t FindData(const std::string& name, int32_t kind);
  // Index of rec, compared by identity, or -1.
  int32_t IndexOfData(const void* rec, int32_t kind);

  TAList* DataList = nullptr;       // the live pixel records (TFootData*)
  int32_t DataCount = 0;            // DataList's Count
  TAList* FrameDataList = nullptr;  // the live frame sets (TFootFrameData*)
  int32_t FrameDataCount = 0;       // FrameDataList's Count
  TAList* FootList = nullptr;       // the live images (TFoot*)
  int32_t FootCount = 0;            // FootList's Count
  // True: AcquireData hands out a live record of the same name instead of a new one.
  bool ShareByName = true;
  // True: a record found by name is emptied for the caller to load afresh; its other
  // users then see the new pixels.
  bool ReloadShared = false;

 private:
  TAList* ListOf(int32_t kind);
  int32_t* CountOf(int32_t kind);
};

// Kept for callers of the library; nothing else uses it.
class TFontManager : public TObject {
 public:
  TFontManager();
  ~TFontManager() override;
  TFontManager(const TFontManager&) = delete;
  TFontManager& operator=(const TFontManager&) = delete;
  const char* ClassName() const override { return "TFontManager"; }

  TAList* FontList = nullptr;  // empty: the library registers no fonts
  int32_t FontCount = 0;       // FontList's Count
};

// The library-wide instances, made by InitFoot and freed by DoneFoot.
extern TFootManager* FootManager;
extern TFontManager* FontManager;

}  // namespace foot
