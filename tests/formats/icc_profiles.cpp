/*
 * Builds ICC profiles in memory with Little CMS: Make turns a TestProfile into an open profile
 * handle, and MakeTestProfile describes it, saves it to bytes, closes it and makes the header's
 * creation time fixed. The Curves holder owns the tone curves built for a profile and frees them
 * when Make returns, after the profile has been made from them. LutProfile builds its profile from
 * a transform between an Adobe RGB profile and a Lab profile, and closes both before returning.
 * The name and description switches only map each enumerator to its text.
 */
#include "icc_profiles.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace foot::test {

namespace {

const cmsCIExyY D65 = {0.3127, 0.3290, 1.0};
const cmsCIExyY D50 = {0.3457, 0.3585, 1.0};
const cmsCIExyYTRIPLE AdobePrimaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
const cmsCIExyYTRIPLE P3Primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
const cmsCIExyYTRIPLE ProPhotoPrimaries = {
    {0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
const cmsCIExyYTRIPLE SrgbPrimaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
// The five parameters of a type 4 parametric curve: gamma, a, b, c and the break point d, giving
// (a x + b) ^ gamma from d upward and c x below it, the same shape SrgbDecode computes.
const double SrgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
constexpr double AdobeGamma = 563.0 / 256;

// Owns up to three tone curves; entries left null are skipped when freeing.
struct Curves {
  cmsToneCurve* curves[3] = {};
  ~Curves() {
    for (cmsToneCurve* curve : curves)
      if (curve != nullptr) cmsFreeToneCurve(curve);
  }
};

// A tabulated curve of Entries points of Value(x) for x from 0 to 1.
template <typename Value>
cmsToneCurve* Tabulated(int entries, Value value) {
  // Entries must be at least 2, since the step divides by entries - 1.
  std::vector<cmsUInt16Number> table(entries);
  for (int i = 0; i < entries; ++i) {
    const double v = value(static_cast<double>(i) / (entries - 1));
    // Values are clamped to 0..1 before scaling, so out-of-range results end at the table's ends;
    // for example v = 0.5 gives lround(32767.5) = 32768.
    table[i] = static_cast<cmsUInt16Number>(std::lround(std::min(1.0, std::max(0.0, v)) * 65535));
  }
  return cmsBuildTabulatedToneCurve16(nullptr, entries, table.data());
}

double SrgbDecode(double x) {
  // At the break point 0.04045 the linear part gives about 0.00313, and the power part meets it
  // there.
  return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// The description is an en-US multilocalized text, freed here once the tag is written.
void Describe(cmsHPROFILE profile, const std::string& text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text.c_str());
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
}

// The matrix-shaper RGB profile of the white, primaries and three curves (each its own
// tag, as Little CMS links only curves given by the same pointer).
cmsHPROFILE RgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries,
                       const Curves& curves) {
  // The list is copied out because cmsCreateRGBProfile takes non-const curve pointers.
  cmsToneCurve* list[3] = {curves.curves[0], curves.curves[1], curves.curves[2]};
  return cmsCreateRGBProfile(&white, &primaries, list);
}

// Called for each grid node with its 16-bit RGB: the node becomes the Lab that the Adobe RGB
// transform gives; returning TRUE lets the sampling go on.
int SampleLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
  return TRUE;
}

// Adobe RGB as a table from RGB to Lab alone (an A2B0 tag of one 17-point grid): a
// profile Little CMS cannot treat as curves and a matrix.
cmsHPROFILE LutProfile() {
  Curves gamma;
  for (cmsToneCurve*& curve : gamma.curves)
    curve = cmsBuildGamma(nullptr, AdobeGamma);
  cmsHPROFILE adobe = RgbProfile(D65, AdobePrimaries, gamma);
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // No cache, so that each single-pixel call in SampleLab is computed in full.
  cmsHTRANSFORM to_lab = cmsCreateTransform(adobe, TYPE_RGB_16, lab, TYPE_Lab_16,
                                            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigInputClass);
  cmsSetColorSpace(profile, cmsSigRgbData);
  cmsSetPCS(profile, cmsSigLabData);
  // Straight curves around the grid: the form an A2B tag holds (lutAtoBType).
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
  // 17 points on each of the 3 inputs: 17 * 17 * 17 = 4913 nodes, each with 3 outputs.
  cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
  cmsStageSampleCLut16bit(grid, SampleLab, to_lab, 0);
  // Null tables give identity curves, one before the grid and one after it.
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsPipelineInsertStage(pipeline, cmsAT_END, grid);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipelineFree(pipeline);
  // The transform is deleted before the two profiles it was made from are closed.
  cmsDeleteTransform(to_lab);
  cmsCloseProfile(lab);
  cmsCloseProfile(adobe);
  return profile;
}

// Returns an open profile the caller must close; the AdobeRgb and SrgbTabulated families are set
// to version 2.1, and the others keep the version Little CMS gives them.
cmsHPROFILE Make(TestProfile which) {
  Curves curves;
  switch (which) {
    case TestProfile::AdobeRgb:
    // Both share the same profile; only the description that MakeTestProfile writes tells them
    // apart.
    case TestProfile::AdobeNamedSrgb: {
      for (cmsToneCurve*& curve : curves.curves)
        curve = cmsBuildGamma(nullptr, AdobeGamma);
      cmsHPROFILE profile = RgbProfile(D65, AdobePrimaries, curves);
      cmsSetProfileVersion(profile, 2.1);
      return profile;
    }
    case TestProfile::AdobeRgbLarge:
      for (cmsToneCurve*& curve : curves.curves)
        curve = Tabulated(30000, [](double x) { return std::pow(x, AdobeGamma); });
      return RgbProfile(D65, AdobePrimaries, curves);
    case TestProfile::DisplayP3:
      for (cmsToneCurve*& curve : curves.curves)
        curve = cmsBuildParametricToneCurve(nullptr, 4, SrgbCurve);
      return RgbProfile(D65, P3Primaries, curves);
    case TestProfile::ProPhoto:
      for (cmsToneCurve*& curve : curves.curves)
        curve = cmsBuildGamma(nullptr, 1.8);
      return RgbProfile(D50, ProPhotoPrimaries, curves);
    case TestProfile::LutRgb:
      return LutProfile();
    case TestProfile::Srgb:
      return cmsCreate_sRGBProfile();
    case TestProfile::SrgbTabulated:
    // SrgbNamedOther differs from SrgbTabulated only in its description.
    case TestProfile::SrgbNamedOther: {
      for (cmsToneCurve*& curve : curves.curves)
        curve = Tabulated(1024, SrgbDecode);
      cmsHPROFILE profile = RgbProfile(D65, SrgbPrimaries, curves);
      cmsSetProfileVersion(profile, 2.1);
      return profile;
    }
    case TestProfile::Grey: {
      cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
      cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
      cmsFreeToneCurve(gamma);
      return profile;
    }
  }
  // Reached only for a value outside the enumeration; MakeTestProfile turns it into an exception.
  return nullptr;
}

}  // namespace

std::vector<TestProfile> AllTestProfiles() {
  return {TestProfile::AdobeRgb,      TestProfile::DisplayP3,      TestProfile::ProPhoto,
          TestProfile::AdobeRgbLarge, TestProfile::LutRgb,         TestProfile::Srgb,
          TestProfile::SrgbTabulated, TestProfile::SrgbNamedOther, TestProfile::AdobeNamedSrgb,
          TestProfile::Grey};
}

std::string TestProfileName(TestProfile profile) {
  switch (profile) {
    case TestProfile::AdobeRgb:
      return "adobe_rgb";
    case TestProfile::DisplayP3:
      return "display_p3";
    case TestProfile::ProPhoto:
      return "prophoto";
    case TestProfile::AdobeRgbLarge:
      return "adobe_rgb_large";
    case TestProfile::LutRgb:
      return "lut_rgb";
    case TestProfile::Srgb:
      return "srgb";
    case TestProfile::SrgbTabulated:
      return "srgb_tabulated";
    case TestProfile::SrgbNamedOther:
      return "srgb_named_other";
    case TestProfile::AdobeNamedSrgb:
      return "adobe_named_srgb";
    case TestProfile::Grey:
      return "grey";
  }
  return "unknown";
}

std::string TestProfileDescription(TestProfile profile) {
  switch (profile) {
    case TestProfile::AdobeRgb:
      return "Adobe RGB (1998) (foot test)";
    case TestProfile::DisplayP3:
      return "Display P3 (foot test)";
    case TestProfile::ProPhoto:
      return "ProPhoto RGB (foot test)";
    case TestProfile::AdobeRgbLarge:
      return "Adobe RGB (1998) with long curves (foot test)";
    case TestProfile::LutRgb:
      return "Adobe RGB (1998) as a table (foot test)";
    case TestProfile::Srgb:
      return "sRGB built-in";
    case TestProfile::SrgbTabulated:
      return "sRGB IEC61966-2.1";
    case TestProfile::SrgbNamedOther:
      return "Camera RGB (foot test)";
    case TestProfile::AdobeNamedSrgb:
      return "sRGB IEC61966-2.1";
    case TestProfile::Grey:
      return "Grey gamma 2.2 (foot test)";
  }
  return "";
}

std::vector<uint8_t> MakeTestProfile(TestProfile which) {
  cmsHPROFILE profile = Make(which);
  if (profile == nullptr) throw std::runtime_error("Little CMS made no profile");
  // The built-in sRGB keeps the description Little CMS gives it.
  if (which != TestProfile::Srgb) Describe(profile, TestProfileDescription(which));
  cmsUInt32Number size = 0;
  // The first call, with no buffer, only reports the size; the second fills the buffer.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  // The same bytes on every call: the creation time Little CMS puts in the header becomes
  // 2024-01-01 00:00:00 (no profile ID covers it).
  const uint8_t date[12] = {0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  // Overwrites the 12 header bytes from offset 24.
  std::copy(date, date + sizeof date, bytes.begin() + 24);
  return bytes;
}

}  // namespace foot::test
