// The AVX2 and AVX-512 checks against what the compiler's builtin and the kernel report: the
// builtin reads the processor's flags only, and Linux lists the avx512 flags in
// /proc/cpuinfo only where it saves the YMM or ZMM state.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>

#include "foot/platform/cpu_features_p.h"

namespace foot {
namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

bool ProcessorFlagsSayAvx512() {
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}

TEST(CpuFeatures, Avx512NeedsTheProcessorFlags) {
  if (platform::Avx512Usable()) {
    EXPECT_TRUE(ProcessorFlagsSayAvx512());
  }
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

}  // namespace
}  // namespace foot
