// foot_option_docs FOOT.1 FOOT.BASH: rewrites the parts of the man page and of the bash
// completion that the option table makes, so that they say what the table says.
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "option_table.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes Path anew when Made differs from what it holds.
void Update(const std::string& path, std::string (*made)(const std::string&)) {
  const std::string old_text = ReadText(path);
  const std::string new_text = made(old_text);
  if (new_text == old_text) {
    std::cout << path << ": as the option table has it\n";
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << new_text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  std::cout << path << ": rewritten from the option table\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: foot_option_docs FOOT.1 FOOT.BASH\n";
    return 2;
  }
  try {
    Update(argv[1], foot::cli::WithManOptions);
    Update(argv[2], foot::cli::WithBashOptions);
  } catch (const std::exception& e) {
    std::cerr << "foot_option_docs: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
