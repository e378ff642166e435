// The desktop tool's "Output" job, in one place for its two front ends (the footprep
// window and the foot command) and the benchmarks: the preview's size, point, opacity and
// mode word, the files under the working directory, the store settings the tool runs the
// library with, the mask channels by name, and the window's job steps themselves.
//
// It lives in the library, in a folder of its own above foot/image (tool -> image ->
// support -> platform): app/ and cli/ both sit on the library and not on each other, so
// this is the one place both can include without Qt and without a layer looking up; a
// program linked with foot::foot can do the tool's job the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foot/image/blend/draw_mode.h"
#include "foot/image/codec/alpha_import.h"
#include "foot/image/foot_manager.h"
#include "foot/image/foot_object.h"
#include "foot/image/geometry.h"

namespace foot::tool {

// The preview: a PreviewWidth x PreviewHeight image that shows the foot blended over the
// background by its alpha, top-left at PreviewPoint, at full opacity.
inline constexpr int32_t PreviewWidth = 249;
inline constexpr int32_t PreviewHeight = 241;
inline constexpr TPoint PreviewPoint{10, 10};
inline constexpr uint8_t PreviewOpacity = 255;
inline constexpr uint32_t PreviewMode = dmBlend | dfOpaqueDest;
static_assert(PreviewMode == 71);

// The mask channel the tool starts with.
inline constexpr int32_t DefaultChannel = asAverage;

// The job's files under the working directory, in the tool's spelling (the host layer
// turns each '\' into '/').
inline constexpr std::string_view OutputFolder = "Output";
inline constexpr std::string_view OutputFile = "Output\\foot.f";
inline constexpr std::string_view BackgroundFile = "Skin\\bk.bmp";
static_assert(OutputFile.starts_with(OutputFolder) && OutputFile[OutputFolder.size()] == '\\');

// work_dir with a backslash added, then OutputFile or BackgroundFile.
std::string OutputPath(const std::string& work_dir);
std::string BackgroundPath(const std::string& work_dir);

// How the tool runs the pixel store: no sharing by name, so every load reads its file
// afresh into a record of its own.
struct StoreSettings {
  bool ShareByName = false;
  bool ReloadShared = true;
};
inline constexpr StoreSettings ToolStoreSettings{};

// Sets store's two switches to settings; returns what they were.
StoreSettings ApplyStoreSettings(TFootManager& store, StoreSettings settings = ToolStoreSettings);

// A new PreviewWidth x PreviewHeight image, zero-filled; the caller frees it.
TFoot* NewPreview();

// Blends image over preview at PreviewPoint with PreviewOpacity and PreviewMode.
void DrawOnPreview(TFoot& image, TFoot* preview);

// The window's "Output" in two halves. The results of the steps are not looked at: a
// missing file, or one whose extension is neither ".bmp" nor ".f", leaves its image as it
// was and the later steps go on. A file that is there but cannot be read or written (a
// stream error, a refused file) raises, which ends the job at that step: the later steps
// do not run and the error passes to the caller.
//
// Loads face, imports mask's channel as its alpha and saves it to OutputPath(work_dir).
std::unique_ptr<TFoot> WriteOutputFile(const std::string& face, const std::string& mask,
                                       int32_t channel, const std::string& work_dir);
// Loads BackgroundPath(work_dir) into preview and draws image on it.
void ShowOnPreview(TFoot& image, const std::string& work_dir, TFoot* preview);
// Both halves; the foot made on the way is freed on every way out.
void RunOutputJob(const std::string& face, const std::string& mask, int32_t channel,
                  const std::string& work_dir, TFoot* preview);

}  // namespace foot::tool
