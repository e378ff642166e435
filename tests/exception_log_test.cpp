/*
 * Checks the log entries that LogException builds for an Exception or for no exception at all. It
 * also checks that RaiseError logs a raise entry before throwing the library's Exception, which
 * std::exception handlers do not catch. Each test empties the log with test::TakeLog first, then
 * compares both the returned text and what the log received.
 */
#include <gtest/gtest.h>

#include "foot/support/exception.h"
#include "foot/support/pointer_list.h"
#include "test_support.h"

namespace foot {
namespace {

class NamedRaiser : public TObject {
 public:
  // Gives the raiser a class name, so the entries' "by raiser" part shows it; a null raiser shows
  // N/A instead.
  const char* ClassName() const override { return "TAFileStream"; }
};

TEST(LogException, EntryTexts) {
  NamedRaiser raiser;
  // The expected entries put one space after the message when a raiser is given and after the
  // location when it is not, empty texts included.
  const struct {
    const char* message;
    const char* location;
    const TObject* raiser;
    const char* entry;
  } cases[] = {
      {"Getitem index out of bounds.", "TAList.GetItem", &raiser,
       "Exception raise with message \"Getitem index out of bounds. \" by raiser TAFileStream "
       "at location \"TAList.GetItem\".\r\n\r\n"},
      {"Getitem index out of bounds.", "TAList.GetItem", nullptr,
       "Exception raise with message \"Getitem index out of bounds.\" by raiser N/A at "
       "location \"TAList.GetItem \".\r\n\r\n"},
      {"", "", &raiser,
       "Exception raise with message \" \" by raiser TAFileStream at location \"\".\r\n\r\n"},
      {"", "", nullptr,
       "Exception raise with message \"\" by raiser N/A at location \" \".\r\n\r\n"},
  };
  for (const auto& c : cases) {
    // Empties the log so that the TakeLog after the call sees only this case's entry.
    test::TakeLog();
    Exception e(c.message, c.location, c.raiser, false);
    // Starts non-empty to show that LogException replaces the text rather than appending to it.
    std::string text = "left over";
    LogException(&e, RaisePrefix, text);
    EXPECT_EQ(text, c.entry);
    EXPECT_EQ(test::TakeLog(), c.entry);
  }
}

TEST(LogException, NilException) {
  test::TakeLog();
  std::string text;
  LogException(nullptr, CatchPrefix, text);
  EXPECT_EQ(text, "Exception catch: No exception object avaible.\r\n\r\n");
  EXPECT_EQ(test::TakeLog(), text);
}

TEST(RaiseError, LogsThenRaisesTheLibraryException) {
  test::TakeLog();
  NamedRaiser raiser;
  try {
    RaiseError("Lock is nil.", "TAThreadManager.ClearExclusive", &raiser, true);
    // Reached only if RaiseError returns instead of throwing.
    FAIL() << "RaiseError returned";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Lock is nil.");
    EXPECT_EQ(e.Location, "TAThreadManager.ClearExclusive");
    EXPECT_EQ(e.Raiser, &raiser);
    EXPECT_TRUE(e.Fatal);
  }
  EXPECT_EQ(test::TakeLog(),
            "Exception raise with message \"Lock is nil. \" by raiser TAFileStream at location "
            "\"TAThreadManager.ClearExclusive\".\r\n\r\n");
}

TEST(RaiseError, IsNotAStandardException) {
  bool caught_as_library_error = false;
  try {
    try {
      RaiseError("m", "l", nullptr, false);
    } catch (const std::exception&) {
      FAIL() << "the library's Exception derives from std::exception";
    }
  } catch (const Exception&) {
    caught_as_library_error = true;
  }
  EXPECT_TRUE(caught_as_library_error);
  // Discards the raise entry so it does not reach a later test's log.
  test::TakeLog();
}

}  // namespace
}  // namespace foot
