// The failure report without a thread registry, delivered to the test's report host.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

#include "foot/image/blend/mul_table.h"
#include "foot/image/foot_manager.h"
#include "foot/image/library_init.h"
#include "foot/platform/win32/memory.h"
#include "foot/platform/win32/memory_p.h"
#include "foot/platform/win32/thread_id.h"
#include "foot/support/exception.h"
#include "foot/support/failure_report.h"
#include "foot/support/number_text.h"
#include "test_support.h"

namespace foot {
namespace {

class StreamLike : public TObject {
 public:
  // Makes the report and log entries show TAFileStream as the raiser's class.
  const char* ClassName() const override { return "TAFileStream"; }
};

std::string ThreadIdText() {
  // Formats the id of the calling thread, which here is also the thread that calls ReportFailure.
  return Int64ToText(int64_t{platform::GetCurrentThreadId()});
}

using test::AddressText;

// The report of an error caught before ThreadManager exists.
std::string ReportBeforeThreadManager(const std::string& class_name, const std::string& address,
                                      const std::string& message, const std::string& raise_location,
                                      const std::string& catch_location) {
  // Without ThreadManager, the report ends after the raise thread id with a fixed sentence, has no
  // lock or thread sections, and has no trailing line break.
  return "Exception class: " + class_name + "\r\nException adress: $" + address +
         "\r\nException message: \"" + message + "\"\r\nException raise location: \"" +
         raise_location + "\"\r\nException catch location: \"" + catch_location +
         "\"\r\nException raise threadId: \"" + ThreadIdText() +
         "\"\r\n\r\nException raised before ThreadManager could be created. No debug info "
         "avaible.";
}

class FailureReport : public ::testing::Test {
 protected:
  // Each test starts with no shown reports and an empty log, so its counts and log texts are its
  // own.
  void SetUp() override {
    test::ClearReports();
    test::TakeLog();
  }
  void TearDown() override { test::ClearReports(); }
};

TEST_F(FailureReport, LibraryErrorWithRaiser) {
  StreamLike raiser;
  try {
    RaiseError("Cannot create stream for file \"Output\\foot.f\".", "TAFileStream.Create", &raiser,
               true);
  } catch (...) {
    ReportFailure("Foot initialization");
  }
  const std::string catch_line =
      "Exception catch with message \"Cannot create stream for file \"Output\\foot.f\". \" by "
      "raiser TAFileStream at location \"TAFileStream.Create\".\r\n\r\n";
  // The log gets RaiseError's raise entry and then ReportFailure's catch entry, in that order; the
  // report's message is the catch entry alone.
  EXPECT_EQ(test::TakeLog(),
            "Exception raise with message \"Cannot create stream for file \"Output\\foot.f\". "
            "\" by raiser TAFileStream at location \"TAFileStream.Create\".\r\n\r\n" +
                catch_line);
  const auto reports = test::Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message, catch_line);
  EXPECT_EQ(reports[0].text,
            ReportBeforeThreadManager("TAFileStream", AddressText(&raiser),
                                      "Cannot create stream for file \"Output\\foot.f\".",
                                      "TAFileStream.Create", "Foot initialization"));
  // Fatal here comes from the flag passed to RaiseError; the report was not held, so nothing is
  // still waiting.
  EXPECT_TRUE(ReportFatal);
  EXPECT_FALSE(ReportWaiting);
}

TEST_F(FailureReport, ErrorWithoutRaiserAndEmptyTexts) {
  try {
    RaiseError("", "", nullptr, false);
  } catch (...) {
    ReportFailure("");
  }
  const auto reports = test::Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message,
            "Exception catch with message \"\" by raiser N/A at location \" \".\r\n\r\n");
  // A null raiser shows class N/A and address 0, and every empty text stays empty in the report.
  EXPECT_EQ(reports[0].text, ReportBeforeThreadManager("N/A", "0", "", "", ""));
  EXPECT_FALSE(ReportFatal);
}

TEST_F(FailureReport, HoldsTheThreadUntilDismissed) {
  // The test host keeps the report open until ReleaseReport, so the failing thread stays inside
  // ReportFailure.
  test::HoldReports(true);
  std::atomic<bool> returned{false};
  std::thread failing([&] {
    try {
      RaiseError("m", "TAList.GetItem", nullptr, false);
    } catch (...) {
      ReportFailure("worker");
    }
    returned = true;
  });
  // Wait until the report is on screen, then make sure the thread is still held.
  while (test::Reports().empty())
    platform::Sleep(1);
  platform::Sleep(50);
  EXPECT_TRUE(ReportWaiting);
  EXPECT_FALSE(returned);
  // Another thread that logs waits for the report, as the log section is held.
  std::atomic<bool> logged{false};
  // LogException needs the log section, which the open report keeps, so this thread blocks until
  // the report is released.
  std::thread logger([&] {
    std::string text;
    LogException(nullptr, RaisePrefix, text);
    logged = true;
  });
  platform::Sleep(50);
  EXPECT_FALSE(logged);
  test::HoldReports(false);
  // Returns true because a report was waiting; releasing it lets both threads finish.
  EXPECT_TRUE(test::ReleaseReport());
  failing.join();
  logger.join();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(logged);
  EXPECT_FALSE(ReportWaiting);
}

TEST_F(FailureReport, FailedLibraryStartIsReportedAndGoesNoFurther) {
  DoneFoot();
  ASSERT_EQ(FootManager, nullptr);
  // 0 makes the first allocation fail, and -1 after the call switches failing off.
  platform::FailAllocationAfter(0);  // the first list of the new FootManager fails
  // InitFoot catches the failure and reports it instead of letting it escape.
  EXPECT_NO_THROW(InitFoot());
  platform::FailAllocationAfter(-1);
  EXPECT_EQ(FootManager, nullptr);
  EXPECT_EQ(FontManager, nullptr);
  EXPECT_EQ(MulTable, nullptr);
  const auto reports = test::Reports();
  ASSERT_EQ(reports.size(), 1u);
  // A std::bad_alloc is not a library Exception, so the report shows class N/A, address 0, its
  // what() text and an empty raise location.
  const std::string what = std::bad_alloc().what();
  EXPECT_EQ(reports[0].message, "Exception catch with message \"" + what +
                                    "\" by raiser N/A at location \" \".\r\n\r\n");
  EXPECT_EQ(reports[0].text,
            ReportBeforeThreadManager("N/A", "0", what, "", "Foot initialization"));
  // A failure of the table, after both managers were made, skips only the table.
  platform::FailAllocationAfter(4);  // 3 + 1 lists, then the table
  InitFoot();
  platform::FailAllocationAfter(-1);
  EXPECT_NE(FootManager, nullptr);
  EXPECT_NE(FontManager, nullptr);
  EXPECT_EQ(MulTable, nullptr);
  EXPECT_EQ(test::Reports().size(), 2u);
  // A full restart with no failing allocation builds the table and shows no new report.
  DoneFoot();
  InitFoot();
  ASSERT_NE(MulTable, nullptr);
  EXPECT_EQ(test::Reports().size(), 2u);
}

}  // namespace
}  // namespace foot
