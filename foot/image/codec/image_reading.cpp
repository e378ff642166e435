#include "foot/image/codec/image_reading_p.h"

#include "foot/image/foot_manager.h"
#include "foot/support/exception.h"
#include "foot/support/path_routines.h"

namespace foot {

bool ReadThroughStore(const std::string& file_name, TFoot& image, const FillRecord& fill) {
  // The image never refers to a released record: until the new one is in place it has
  // none, and a release that raises leaves it a fresh one like any other error.
  TFootData* old = image.Data;
  image.Data = nullptr;
  TFootData* rec = nullptr;
  try {
    FootManager->ReleaseData(old, KindFootData);
    bool found = false;
    rec = static_cast<TFootData*>(
        FootManager->AcquireData(CompletePath(file_name), KindFootData, found));
    if (rec == nullptr) rec = static_cast<TFootData*>(FootManager->NewData(KindFootData));
    bool result = false;
    if (!found) {
      // A record emptied for reloading still carries its old sizes.
      SetDataSize(*rec, 0, 0);
      TAFileStream stream(file_name, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
      fill(stream, *rec);
      result = true;
    }
    image.Data = rec;
    image.UpdateHeader();
    return result;
  } catch (...) {
    FootManager->ReleaseData(rec, KindFootData);
    image.Data = static_cast<TFootData*>(FootManager->NewData(KindFootData));
    image.UpdateHeader();
    throw;
  }
}

void RefuseFile(const char* kind, const std::string& file_name, const std::string& reason,
                const char* location, const TObject* raiser) {
  RaiseError(std::string("Cannot read ") + kind + " file \"" + file_name + "\": " + reason + ".",
             location, raiser, false);
}

int64_t StreamLength(TAFileStream& stream) {
  const int32_t length = stream.Seek(0, platform::FILE_END);
  return length < 0 ? int64_t{INT32_MAX} : int64_t{length};
}

}  // namespace foot
