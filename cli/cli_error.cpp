#include "cli_error.h"

#include <new>

#include "foot/support/exception.h"

namespace foot::cli {

std::string DescribeFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const foot::Exception& e) {
    return e.Reason.empty() ? e.Message : e.Message + " " + e.Reason + ".";
  } catch (const std::bad_alloc&) {
    return "Out of memory.";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error.";
  }
}

}  // namespace foot::cli
