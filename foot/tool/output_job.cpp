/*
 * The tool's Output job. WriteOutputFile loads the face, takes the mask channel as its alpha and
 * saves the result under the working directory. ShowOnPreview then reloads the background into the
 * preview and blends that image over it. RunOutputJob chains the two halves.
 */
#include "foot/tool/output_job.h"

#include "foot/support/path_routines.h"

namespace foot::tool {

std::string OutputPath(const std::string& work_dir) {
  // OutputFile already holds the Output subfolder, so only one separator is needed between it and
  // work_dir.
  return AddBackslash(work_dir) + std::string(OutputFile);
}

std::string BackgroundPath(const std::string& work_dir) {
  return AddBackslash(work_dir) + std::string(BackgroundFile);
}

StoreSettings ApplyStoreSettings(TFootManager& store, StoreSettings settings) {
  // The old values are taken before either switch changes, so passing the result back in restores
  // the store.
  const StoreSettings before{store.ShareByName, store.ReloadShared};
  store.ReloadShared = settings.ReloadShared;
  store.ShareByName = settings.ShareByName;
  return before;
}

TFoot* NewPreview() {
  auto* preview = new TFoot();
  preview->SetSize(PreviewWidth, PreviewHeight, false);
  return preview;
}

void DrawOnPreview(TFoot& image, TFoot* preview) {
  image.DrawAt(preview, PreviewPoint, PreviewOpacity, PreviewMode, false);
}

std::unique_ptr<TFoot> WriteOutputFile(const std::string& face, const std::string& mask,
                                       int32_t channel, const std::string& work_dir) {
  auto image = std::make_unique<TFoot>();
  image->LoadFromFile(face);
  image->ImportAlpha(mask, channel, false);
  // The file is saved before the preview step, so it is written even when the background later
  // fails to load.
  image->SaveToFile(OutputPath(work_dir));
  return image;
}

void ShowOnPreview(TFoot& image, const std::string& work_dir, TFoot* preview) {
  preview->LoadFromFile(BackgroundPath(work_dir));
  DrawOnPreview(image, preview);
}

void RunOutputJob(const std::string& face, const std::string& mask, int32_t channel,
                  const std::string& work_dir, TFoot* preview) {
  // The unique_ptr frees the image when this returns or when ShowOnPreview raises.
  const std::unique_ptr<TFoot> image = WriteOutputFile(face, mask, channel, work_dir);
  ShowOnPreview(*image, work_dir, preview);
}

}  // namespace foot::tool
