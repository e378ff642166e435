// The program's own failures (a missing file, a PNG the codec refuses, a mask of another
// size), and the one text every failure is shown by.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace foot::cli {

class CliError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message of a caught failure: the library's Exception gives its Message followed by
// the system's reason when there is one, the standard exceptions their what().
std::string DescribeFailure(const std::exception_ptr& failure);

}  // namespace foot::cli
