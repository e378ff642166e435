/*
 * Holds the store's lists of pixel records, frame sets and images, each with a count kept beside
 * it. A record enters through NewData or AcquireData with one reference. It leaves through
 * ReleaseData when its last reference drops, which unlists it and frees it with its pixel blocks.
 * AcquireData searches by name with FindData only while ShareByName is set, and with ReloadShared
 * it empties a found record for the caller to load again. The kind value picks the list, the count
 * and, in the helpers, the record type a pointer is read as.
 */
#include "foot/image/foot_manager.h"

#include <memory>

#include "foot/platform/win32/file_handle.h"
#include "foot/platform/win32/memory.h"
#include "foot/support/text_routines.h"

namespace foot {

TFootManager* FootManager = nullptr;
TFontManager* FontManager = nullptr;

namespace {

// Any kind but KindFootData is read as a frame set; every caller checks the kind through ListOf
// first.
const std::string& NameOf(void* rec, int32_t kind) {
  return kind == KindFootData ? static_cast<TFootData*>(rec)->Name
                              : static_cast<TFootFrameData*>(rec)->Name;
}

int32_t& RefCountOf(void* rec, int32_t kind) {
  return kind == KindFootData ? static_cast<TFootData*>(rec)->RefCount
                              : static_cast<TFootFrameData*>(rec)->RefCount;
}

// Frees the pixel blocks of a record, leaving the pointers null.
void FreeBlocks(void* rec, int32_t kind) {
  if (kind == KindFootData) {
    auto* data = static_cast<TFootData*>(rec);
    platform::FreeMem(data->Bits);
    data->Bits = nullptr;
    return;
  }
  auto* frame = static_cast<TFootFrameData*>(rec);
  for (uint8_t*& bits : frame->Bits) {
    platform::FreeMem(bits);
    bits = nullptr;
  }
}

}  // namespace

TFootManager::TFootManager() {
  // Made one by one so that a failure part-way frees what was made.
  auto data_list = std::make_unique<TAList>(false);
  auto frame_data_list = std::make_unique<TAList>(false);
  auto foot_list = std::make_unique<TAList>(false);
  DataList = data_list.release();
  FrameDataList = frame_data_list.release();
  FootList = foot_list.release();
}

TFootManager::~TFootManager() {
  delete FootList;
  delete DataList;
  delete FrameDataList;
}

TAList* TFootManager::ListOf(int32_t kind) {
  if (kind == KindFootData) return DataList;
  if (kind == KindFrameData) return FrameDataList;
  return nullptr;
}

int32_t* TFootManager::CountOf(int32_t kind) {
  if (kind == KindFootData) return &DataCount;
  if (kind == KindFrameData) return &FrameDataCount;
  return nullptr;
}

void* TFootManager::NewData(int32_t kind) {
  TAList* list = ListOf(kind);
  if (list == nullptr) return nullptr;
  if (kind == KindFootData) {
    auto rec = std::make_unique<TFootData>();
    rec->RefCount = 1;
    // The record is added while unique_ptr still owns it, so an Add that throws frees the record
    // and leaves the count unchanged.
    list->Add(rec.get());
    ++DataCount;
    return rec.release();
  }
  auto rec = std::make_unique<TFootFrameData>();
  rec->RefCount = 1;
  list->Add(rec.get());
  ++FrameDataCount;
  return rec.release();
}

void* TFootManager::AcquireData(const std::string& name, int32_t kind, bool& found) {
  if (name.empty() || ListOf(kind) == nullptr) return nullptr;
  int32_t index = -1;
  // found is set false before any lookup, so a caller never reads a stale value.
  found = false;
  if (ShareByName) {
    index = FindData(name, kind);
    found = index != -1;
  }
  if (found) {
    void* rec = ListOf(kind)->GetItem(index);
    ++RefCountOf(rec, kind);
    if (ReloadShared) {
      // The found record keeps its sizes, name and other users but loses its pixels; found is
      // cleared so the caller refills this same record.
      found = false;
      FreeBlocks(rec, kind);
    }
    return rec;
  }
  void* rec = NewData(kind);
  if (kind == KindFootData) {
    static_cast<TFootData*>(rec)->Name = name;
  } else {
    static_cast<TFootFrameData*>(rec)->Name = name;
  }
  return rec;
}

bool TFootManager::ReleaseData(void* rec, int32_t kind) {
  if (rec == nullptr || ListOf(kind) == nullptr) return false;
  // E.g. RefCount 2 becomes 1 and the record stays; RefCount 1 becomes 0, and the record is
  // unlisted, counted down and deleted.
  if (--RefCountOf(rec, kind) > 0) return true;
  ListOf(kind)->Delete(IndexOfData(rec, kind));
  --*CountOf(kind);
  FreeBlocks(rec, kind);
  if (kind == KindFootData) {
    delete static_cast<TFootData*>(rec);
  } else {
    delete static_cast<TFootFrameData*>(rec);
  }
  return true;
}

int32_t TFootManager::FindData(const std::string& name, int32_t kind) {
  TAList* list = ListOf(kind);
  if (list == nullptr) return -1;
  // The loop is bounded by the kept count rather than by the list itself, which is correct only
  // because NewData and ReleaseData always change both together.
  const int32_t count = *CountOf(kind);
  for (int32_t i = 0; i < count; ++i) {
    // An image's record is named by its file, and file names here are case-sensitive;
    // a frame set's name is a label, the same whatever the case of A-Z.
    const std::string& held = NameOf(list->Items[i], kind);
    if (kind == KindFootData ? platform::FileNamesEqual(held, name) : TextEquals(held, name, 0)) {
      return i;
    }
  }
  return -1;
}

int32_t TFootManager::IndexOfData(const void* rec, int32_t kind) {
  TAList* list = ListOf(kind);
  if (list == nullptr) return -1;
  return list->IndexOf(const_cast<void*>(rec));
}

TFontManager::TFontManager() : FontList(new TAList(false)) {}

TFontManager::~TFontManager() {
  delete FontList;
}

}  // namespace foot
