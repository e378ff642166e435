// Writes one of the colour profile tests' ICC profiles (icc_profiles.h) to a file, for the
// Pillow agreement test, which cannot make them: make_icc_profile NAME FILE. With no
// arguments it lists the names and descriptions.
#include <cstdio>
#include <string>

#include "icc_profiles.h"

int main(int argc, char** argv) {
  using foot::test::TestProfile;
  if (argc == 1) {
    for (const TestProfile profile : foot::test::AllTestProfiles()) {
      std::printf("%s\t%s\n", foot::test::TestProfileName(profile).c_str(),
                  foot::test::TestProfileDescription(profile).c_str());
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icc_profile [NAME FILE]\n");
    return 2;
  }
  for (const TestProfile profile : foot::test::AllTestProfiles()) {
    if (foot::test::TestProfileName(profile) != argv[1]) continue;
    const std::vector<uint8_t> bytes = foot::test::MakeTestProfile(profile);
    FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "make_icc_profile: no profile named '%s'\n", argv[1]);
  return 2;
}
