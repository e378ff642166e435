// Loading and saving by the file name's extension.
#include "foot/image/foot_object.h"
#include "foot/support/exception.h"
#include "foot/support/file_stream.h"
#include "foot/support/path_routines.h"
#include "foot/support/text_routines.h"

namespace foot {

namespace {

enum class FileKind { Bmp, Foot, Unknown };

FileKind KindOf(const std::string& file_name) {
  const std::string ext = LowerText(ExtractExt(file_name));
  if (ext == ".bmp") return FileKind::Bmp;
  if (ext == ".f") return FileKind::Foot;
  return FileKind::Unknown;
}

}  // namespace

bool TFoot::LoadFromFile(const std::string& file_name) {
  if (!FilePresent(file_name)) return false;
  const FileKind kind = KindOf(file_name);
  if (kind == FileKind::Unknown) return false;
  // Refusals and stream errors pass out to the caller, logged where they were raised.
  return kind == FileKind::Bmp ? ReadBmp(file_name, *this) : ReadFootFile(file_name, *this);
}

bool TFoot::SaveToFile(const std::string& file_name) {
  const FileKind kind = KindOf(file_name);
  if (kind == FileKind::Unknown) return false;
  // Stream errors pass out to the caller.
  if (kind == FileKind::Bmp) {
    WriteBmp(file_name, *this);
  } else {
    WriteFootFile(file_name, *this);
  }
  return true;
}

}  // namespace foot
