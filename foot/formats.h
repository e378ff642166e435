// The pictures users have, in and out of the library's images: PNG, JPEG, WebP, TGA, GIF,
// every common BMP and ".f", read by their content and written by their extension.
//
// A component of its own (CMake: find_package(foot COMPONENTS formats), target
// foot::formats; pkg-config: foot-formats), built on Debian's image libraries, so that a
// program that needs only the images and the ".bmp" and ".f" files of TFoot does not
// link them. TFoot's LoadFromFile, SaveToFile and ImportAlpha are not changed by it.
//
// Pixels come out as the library holds them: blue, green, red, alpha bytes, straight
// (not premultiplied) alpha, top row first. A picture without alpha is opaque (255); the
// colour under a transparent pixel is kept as the file holds it.
//
// Thread safety: the routines that make, free or change a TFoot (ReadImage, ImportAlphaFrom)
// touch the library's pixel store, which has no lock of its own: a program that uses
// images on several threads calls them under its own lock. DecodeImage and WriteImage
// touch nothing shared beyond the block they are handed (and the colour profiles' cache,
// which has a lock of its own), and may run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foot/image/foot_object.h"

struct stat;

namespace foot {

// The formats the component reads and writes; Foot is the library's ".f".
enum class ImageFormat { Foot, Bmp, Png, Jpeg, WebP, Tga, Gif };

// "foot", "BMP", "PNG", "JPEG", "WebP", "TGA", "GIF".
const char* FormatName(ImageFormat format);

// The most pixels a picture may have to be read unless the caller says otherwise: 2^28,
// as in 16384 x 16384, 1 GiB of 32-bit pixels. A small compressed file can claim far
// more; such a file is refused before anything of its size is allocated.
inline constexpr uint64_t DefaultMaxPixels = uint64_t{1} << 28;

// How pictures are read.
struct ReadOptions {
  uint64_t max_pixels = DefaultMaxPixels;  // a picture with more pixels is refused
  bool identify = false;                   // DecodedImage::source is filled in
  // A picture with an embedded ICC profile (PNG iCCP, JPEG APP2, WebP ICCP, BMP V5) other
  // than sRGB is converted to sRGB (Little CMS, relative colorimetric intent, as Pillow's
  // ImageCms.profileToProfile) unless keep_profile is set; then its pixels are the file's
  // as stored. Either way DecodedImage::icc_profile holds the profile, for
  // WriteOptions::icc_profile. A profile that cannot be used leaves the pixels as stored
  // and adds a warning (DecodedImage::warnings); PNG gAMA and cHRM are not applied.
  bool keep_profile = false;
  // The EXIF orientation is applied (the picture as viewers show it) unless this is false.
  bool auto_orient = true;
  // Only the size and facts are wanted (foot info). A ".f" file, whose pixels are valid
  // whatever bytes they hold, is then judged by its header and the file's length alone:
  // its pixels are not read and Allocate is not called. Every other format is still
  // decoded whole, into the block Allocate gives, since only its decoding shows that the
  // file loads.
  bool facts_only = false;
};

// A file as it was read, so that a later look can tell whether the file there now holds
// the same bytes: a build tool's record of its inputs. Times are in ns since 1970.
struct FileIdentity {
  uint64_t size = 0;     // the bytes read
  int64_t mtime_ns = 0;  // its modification time when it was opened
  uint64_t hash = 0;     // XXH3 (64 bits) of the bytes read
  // Which file it was and its status-change time, and when it was opened: a file whose
  // status has not changed since, and had not for a while before it was opened, still
  // holds the bytes read (see FileStillHolds).
  uint64_t device = 0;    // the file system's device number
  uint64_t inode = 0;     // the file's inode number
  int64_t ctime_ns = 0;   // its status-change time when it was opened
  int64_t opened_ns = 0;  // the clock's time when it was opened
  // The same file with the same bytes and times (whenever each was opened).
  bool operator==(const FileIdentity& other) const {
    return size == other.size && mtime_ns == other.mtime_ns && hash == other.hash &&
           device == other.device && inode == other.inode && ctime_ns == other.ctime_ns;
  }
};

// PNG compression levels: 0 stores, 1 is the fastest, 12 the smallest files.
inline constexpr int MinPngLevel = 0;
inline constexpr int MaxPngLevel = 12;
inline constexpr int DefaultPngLevel = 6;

class TACommitGroup;

// How pictures are written.
struct WriteOptions {
  int png_level = DefaultPngLevel;  // MinPngLevel to MaxPngLevel
  // WebP keeps every pixel's four bytes unless webp_lossless is false; webp_quality (0 to
  // 100) is then the lossy encoder's quality.
  bool webp_lossless = true;
  int webp_quality = 90;  // the lossy encoder's quality, 0 to 100
  // Threads that compress a PNG side by side; 0: one per core.
  unsigned threads = 0;
  // When set, the finished file is handed to this group under commit_tag
  // (TAReplaceFileStream::HandOver) and is in place only once the group commits; else it
  // is in place when WriteImage returns.
  TACommitGroup* commit_group = nullptr;
  std::size_t commit_tag = 0;  // the tag the file is handed over with
  // An ICC profile embedded in PNG (iCCP) and WebP (ICCP) files when it is an RGB profile
  // (its header's colour space is 'RGB '; a grey or CMYK profile describes no RGBA file and
  // is left out, as is an empty one). The other formats have no place for one.
  std::vector<uint8_t> icc_profile;
};

// A fact a file's format gives of it (bit depth, colour type, compression), by name: a
// number, a text or a truth value. Value holds a number or truth value as JSON writes it
// ("8", "true"), a text as it is.
struct ImageFact {
  // What Value holds.
  enum Kind { Number, Text, Truth };
  std::string name;    // the fact's name ("bit_depth")
  std::string value;   // the value as text
  Kind kind = Number;  // what value holds
};

// What DecodeImage found.
struct DecodedImage {
  ImageFormat format = ImageFormat::Foot;  // the format found by content
  int32_t width = 0;                       // in pixels
  int32_t height = 0;                      // in rows
  std::vector<ImageFact> facts;            // what the format tells of the file
  FileIdentity source;     // the file as read, when ReadOptions::identify asked for it
  bool has_alpha = false;  // an alpha channel or a transparent colour (a palette's tRNS)
  int32_t frames = 1;      // the frames of a GIF or WebP animation; 1 for a still picture
  // The EXIF orientation the file gives (1 to 8; 1 when it gives none), applied or not.
  int32_t orientation = 1;
  // The embedded ICC profile as stored (empty when none) and its description, whether the
  // colours were converted from it or kept.
  std::vector<uint8_t> icc_profile;
  std::string profile;  // the profile's description; empty when there is none or it has none
  // What the reader noticed and read past, each a sentence naming the file, for the caller
  // to show: a colour profile that cannot be used ("\"a.jpg\": its colour profile cannot be
  // used (not an RGB profile); colours taken as stored"). The pixels are read all the same.
  std::vector<std::string> warnings;
};

// Gives the block for a Width x Height picture, Width * 4 bytes per row, top row first.
using PixelBlockFor = std::function<uint8_t*(int32_t width, int32_t height)>;

// The format of a file by its content, from its first bytes, its length and its last 26
// bytes (the file is never read whole): ".f" by a header whose every field agrees with the
// others and with the file's length; then PNG, JPEG, GIF, WebP and BMP by their
// signatures; TGA by a header that holds together (a TGA of a kind DecodeImage refuses
// among them, so that it is refused with the reason); last a header that only looks like
// a ".f" header (a line size four times its width), which DecodeImage refuses with what
// is wrong with it. Throws Exception when the file cannot be opened or is none of them
// ("not a picture this library reads (starts with 25 50 44 46)").
ImageFormat DetectImageFormat(const std::string& file_name);

// Decodes the file, of any format above, into the block that Allocate gives; Allocate is
// called once (not at all for a ".f" file with options.facts_only), only after the picture's size
// has been checked against options.max_pixels and against the library's own limit (W * H * 4 in a
// signed 32-bit integer), and every byte of the block is written. Throws Exception naming the file,
// the format and the reason ("Cannot read "a.jpg": JPEG: premature end of data.").
// Only regular files are read: a FIFO or a device is refused without being opened for
// reading.
DecodedImage DecodeImage(const std::string& file_name, const PixelBlockFor& allocate,
                         const ReadOptions& options = {});

// The identity of the regular file FileName as it is now, of all its bytes as DecodeImage
// reads them (hashed a piece at a time, never held whole). Throws Exception naming the file and the
// reason when it cannot be read.
FileIdentity IdentifyFile(const std::string& file_name);

// A file's size, times, device and inode from its status as stat(2) gives it, with the
// time now as the time it was opened (no hash).
FileIdentity StatusOfFile(const struct stat& status);

// True when FileName is a regular file that still holds what Identity was taken of: the
// same size and modification time, and the same bytes. The bytes are read and hashed
// again unless the file is the same (device, inode) with the same status-change time,
// and that time lay well before the file was opened (any write since would have changed
// it, and a write just before the opening could share its clock tick). False when it is
// not there or cannot be read. Now, when given, is the file's status taken a moment ago
// (StatusOfFile), which spares a look-up.
bool FileStillHolds(const std::string& file_name, const FileIdentity& identity,
                    const FileIdentity* now = nullptr);

// DecodeImage into a new image.
std::unique_ptr<TFoot> ReadImage(const std::string& file_name, const ReadOptions& options = {});

// The format a file name's extension asks for when writing (".f", ".bmp", ".png",
// ".webp", ".tga", in any case); none for other names.
std::optional<ImageFormat> WriteFormatOf(const std::string& file_name);

// Writes the image in the format of the file name's extension, through a temporary
// beside the file that is flushed to disk and then put in its place: a failure leaves the
// old file as it was. Throws Exception naming the file and the reason, a name whose
// extension is no writable format (".jpg" included: JPEG holds no alpha) and a picture the
// format cannot hold (an empty PNG, WebP or TGA; ".f" and BMP files hold empty pictures)
// among them. A BMP is written with a 124-byte header that carries the alpha mask, so
// that other programs show the alpha (TFoot::SaveToFile keeps its 40-byte header).
void WriteImage(const TFoot& image, const std::string& file_name, const WriteOptions& options = {});

// Where an alpha channel comes from: one of a mask's channels, the average of its blue,
// green and red ((B + G + R) / 3, as TFoot::ImportAlpha), or its luma
// ((R * 19595 + G * 38470 + B * 7471 + 0x8000) >> 16, as most image programs make a
// grey picture); or Auto: the mask's alpha where that is not the same everywhere (a
// mask whose shape lies in its alpha, whatever colour its transparent pixels hold), else
// the average.
enum class Channel { Red, Green, Blue, Average, Alpha, Luma, Auto };

// "red", "green", "blue", "average", "alpha", "luma", "auto".
const char* ChannelName(Channel channel);

// The channel that Channel stands for with this mask of Count pixels: Auto's choice, or
// Channel itself.
Channel ChosenChannel(const uint8_t* mask, int32_t count, Channel channel);

// What becomes of an image's own alpha: replaced by the mask's, or multiplied by it
// ((A * M + 127) / 255, so that what was transparent in either stays transparent).
enum class FaceAlpha { Replace, Multiply };

// "replace", "multiply".
const char* FaceAlphaName(FaceAlpha face_alpha);

// The alpha of each of Count pixels of Bits from the same pixel of Mask, both 4 bytes a
// pixel, blue first; the colours of Bits are kept.
void AlphaFromChannel(uint8_t* bits, const uint8_t* mask, int32_t count, Channel channel,
                      FaceAlpha face_alpha = FaceAlpha::Replace);

// The image's alpha from the mask's channel; the image gets a record of its own first.
// Throws Exception, changing nothing, when the mask is not the image's size (both sizes
// in the message).
void ImportAlphaFrom(TFoot& image, const TFoot& mask, Channel channel,
                     FaceAlpha face_alpha = FaceAlpha::Replace);

}  // namespace foot
