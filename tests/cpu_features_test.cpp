// The AVX2 and AVX-512 checks against what the compiler's builtin and the kernel report: the
// builtin reads the processor's flags only, and Linux lists the avx512 flags in
// /proc/cpuinfo only where it saves the YMM or ZMM state. The checks' rules on made-up
// reports, and the one chosen level under caps, forcing and the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "foot/image/blend/kernel_dispatch.h"
#include "foot/platform/cpu/cpu_features_p.h"
#include "test_support.h"

namespace foot {
namespace {

using platform::ProcessorReport;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

bool ProcessorFlagsSayAvx512() {
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}

TEST(CpuFeatures, Avx512NeedsTheProcessorFlags) {
  if (!platform::Avx512Usable()) GTEST_SKIP() << "AVX-512 is not usable here";
  EXPECT_TRUE(ProcessorFlagsSayAvx512());
}

// The flags of the first processor in /proc/cpuinfo, each with a space either side; empty
// where there is no such file.
std::string CpuInfoFlags() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("flags", 0) == 0) return line.substr(line.find(':') + 1) + " ";
  }
  return {};
}

TEST(CpuFeatures, ChecksFollowTheKernelsFlags) {
  const std::string flags = CpuInfoFlags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo";
  const auto listed = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (flags.find(std::string(" ") + name + " ") == std::string::npos) return false;
    }
    return true;
  };
  EXPECT_EQ(platform::Avx2Usable(), listed({"avx", "avx2"}));
  EXPECT_EQ(platform::Avx512Usable(), listed({"avx512f", "avx512bw", "avx512dq", "avx512vl"}));
}

#endif

// A report with everything both checks need: OSXSAVE and AVX, AVX2 and AVX-512 F, DQ, BW
// and VL, and the SSE, AVX, opmask and both ZMM parts saved.
constexpr ProcessorReport FullReport{(1u << 27) | (1u << 28),
                                     (1u << 5) | (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31),
                                     (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7)};

TEST(CpuFeatures, ChecksNeedEveryFlagAndEverySavedPart) {
  EXPECT_TRUE(platform::Avx2UsableOn(FullReport));
  EXPECT_TRUE(platform::Avx512UsableOn(FullReport));
  EXPECT_FALSE(platform::Avx2UsableOn(ProcessorReport{}));
  EXPECT_FALSE(platform::Avx512UsableOn(ProcessorReport{}));
  struct Case {
    const char* what;
    ProcessorReport report;
    bool avx2;
  };
  const auto without = [](uint32_t ecx, uint32_t ebx, uint64_t state) {
    return ProcessorReport{FullReport.Leaf1Ecx & ~ecx, FullReport.Leaf7Ebx & ~ebx,
                           FullReport.EnabledState & ~state};
  };
  const Case cases[] = {
      {"no OSXSAVE", without(1u << 27, 0, 0), false},
      {"no AVX", without(1u << 28, 0, 0), false},
      {"no AVX2", without(0, 1u << 5, 0), false},
      {"SSE state not saved", without(0, 0, 1u << 1), false},
      {"AVX state not saved", without(0, 0, 1u << 2), false},
      {"no AVX-512F", without(0, 1u << 16, 0), true},
      {"no AVX-512DQ", without(0, 1u << 17, 0), true},
      {"no AVX-512BW", without(0, 1u << 30, 0), true},
      {"no AVX-512VL", without(0, 1u << 31, 0), true},
      {"opmask not saved", without(0, 0, 1u << 5), true},
      {"ZMM0-15 upper halves not saved", without(0, 0, 1u << 6), true},
      {"ZMM16-31 not saved", without(0, 0, 1u << 7), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Avx2UsableOn(c.report), c.avx2) << c.what;
    EXPECT_FALSE(platform::Avx512UsableOn(c.report)) << c.what;
  }
}

TEST(CpuFeatures, ProcessorLevelIsTheBestCheckThatHolds) {
  SimdLevel expected = SimdLevel::Scalar;
#if defined(__x86_64__)
  expected = platform::Avx512Usable() ? SimdLevel::Avx512
             : platform::Avx2Usable() ? SimdLevel::Avx2
                                      : SimdLevel::Sse2;
#endif
  EXPECT_EQ(platform::ProcessorSimdLevel(), expected);
}

using foot::test::ScopedEnv;

// Puts back the choice (and the kernels) the environment asks for.
class SimdChoice : public ::testing::Test {
 protected:
  void TearDown() override { InstallFastKernels(); }
};

TEST_F(SimdChoice, FollowsTheCapAndTheForcing) {
  const SimdLevel processor = platform::ProcessorSimdLevel();
  UseReferenceKernels(false);
  for (const SimdLevel cap :
       {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
    SetSimdLevelCap(cap);
    EXPECT_EQ(platform::LevelCap(), cap);
    EXPECT_EQ(platform::ChosenSimdLevel(), std::min(cap, processor)) << SimdLevelName(cap);
    // The kernels follow the same choice (their best set at or below it).
    EXPECT_LE(ActiveSimdLevel(), platform::ChosenSimdLevel()) << SimdLevelName(cap);
    UseReferenceKernels(true);
    EXPECT_TRUE(platform::PortableCodeForced());
    EXPECT_EQ(platform::ChosenSimdLevel(), SimdLevel::Scalar) << SimdLevelName(cap);
    EXPECT_EQ(ActiveSimdLevel(), SimdLevel::Scalar);
    UseReferenceKernels(false);
    EXPECT_EQ(platform::LevelCap(), cap) << "the forcing keeps the cap";
  }
}

TEST_F(SimdChoice, FollowsTheEnvironment) {
  const SimdLevel processor = platform::ProcessorSimdLevel();
  struct Case {
    const char* level;      // FOOT_SIMD_LEVEL, null: unset
    const char* reference;  // FOOT_REFERENCE_KERNELS, null: unset
    SimdLevel expected;
  };
  const Case cases[] = {
      {"scalar", nullptr, SimdLevel::Scalar},
      {"sse2", nullptr, std::min(SimdLevel::Sse2, processor)},
      {"avx2", "0", std::min(SimdLevel::Avx2, processor)},
      {nullptr, nullptr, processor},
      {"AVX2", nullptr, processor},
      {"avx512", "1", SimdLevel::Scalar},
      {nullptr, "1", SimdLevel::Scalar},
  };
  for (const Case& c : cases) {
    ScopedEnv level("FOOT_SIMD_LEVEL", c.level);
    ScopedEnv reference("FOOT_REFERENCE_KERNELS", c.reference);
    // Read without the kernels' installation: a program that never installs them (the
    // formats alone) follows the environment too.
    platform::ApplySimdEnvironment();
    EXPECT_EQ(platform::ChosenSimdLevel(), c.expected)
        << (c.level ? c.level : "unset") << ", reference " << (c.reference ? c.reference : "unset");
  }
}

// Threads that choose while another switches the cap and the forcing see one of the
// levels switched between, never another (and ThreadSanitizer sees no race).
TEST_F(SimdChoice, ChoosingWhileTheCapChanges) {
  UseReferenceKernels(false);
  SetSimdLevelCap(SimdLevel::Avx512);
  const SimdLevel top = platform::ChosenSimdLevel();
  std::atomic<bool> stop{false};
  std::atomic<int> strange{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const SimdLevel level = platform::ChosenSimdLevel();
        if (level != top && level != SimdLevel::Sse2 && level != SimdLevel::Scalar) ++strange;
      }
    });
  }
  for (int i = 0; i < 20000; ++i) {
    platform::SetLevelCap(i % 2 == 0 ? SimdLevel::Sse2 : SimdLevel::Avx512);
    platform::ForcePortableCode(i % 3 == 0);
  }
  stop = true;
  for (std::thread& reader : readers)
    reader.join();
  EXPECT_EQ(strange.load(), 0);
}

}  // namespace
}  // namespace foot
