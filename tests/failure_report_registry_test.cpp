/*
 * Builds whole failure reports against a scoped thread registry and compares the shown text line
 * by line. Each test sets up lock and thread records, raises an error through ThreadManager, and
 * has ReportFailure catch it. The tests cover the module lock and thread sections, which error and
 * lock states make ReportFatal true, and how the raising thread is named. RaiseAndReport and
 * OpeningLines share the fixed first lines of every report, whose raiser is ThreadManager itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "foot/support/exception.h"
#include "foot/support/failure_report.h"
#include "foot/support/lock.h"
#include "foot/support/number_text.h"
#include "foot/support/thread_manager.h"
#include "registry_support.h"

namespace foot {
namespace {

using platform::GetCurrentThreadId;

// Thread ids appear in the reports as plain decimal text.
std::string Id(uint32_t id) {
  return std::to_string(id);
}

// Raises "Getthread index out of bounds." (fatal false) or "Lock is nil." from
// ClearExclusive (fatal true) and reports it; returns the one report shown.
test::ShownReport RaiseAndReport(bool fatal, const std::string& catch_location) {
  // Clears reports left by earlier steps so that exactly one is expected below.
  test::ClearReports();
  try {
    if (fatal) {
      ThreadManager->ClearExclusive(nullptr, 1);
    } else {
      ThreadManager->GetThread(-1);
    }
  } catch (...) {
    // ReportFailure takes only the catch location, so it is called inside the catch block, where
    // the exception is still in flight.
    ReportFailure(catch_location);
  }
  // Drops the raise and catch log entries so they do not mix into a later log check.
  test::TakeLog();
  const std::vector<test::ShownReport> shown = test::Reports();
  EXPECT_EQ(shown.size(), 1u);
  test::ClearReports();
  // Falls back to an empty report when none was shown; the size check above has already failed in
  // that case.
  return shown.empty() ? test::ShownReport{} : shown.back();
}

// The six opening lines for the GetThread error raised by the registry on thread T.
std::string OpeningLines(const std::string& catch_location, uint32_t thread) {
  // The raiser is ThreadManager, so its class name and address open the report; the raise thread
  // id is passed in because the reporter may be a worker.
  return "Exception class: TAThreadManager\r\n"
         "Exception adress: $" +
         test::AddressText(ThreadManager) +
         "\r\n"
         "Exception message: \"Getthread index out of bounds.\"\r\n"
         "Exception raise location: \"TAThreadManager.GetThread\"\r\n"
         "Exception catch location: \"" +
         catch_location + "\"\r\nException raise threadId: \"" + Id(thread) + "\"\r\n";
}

TEST(RegistryReport, WholeReportWithLocksAndThreads) {
  test::ScopedRegistry registry;
  TALock alpha("Alpha");
  TALock beta("Beta");
  TALock gamma("Gamma");
  const uint32_t main_id = platform::MainThreadId();
  // The main thread's entry is labelled Main thread and is compared against main_id, so the test
  // must run on that thread.
  ASSERT_EQ(GetCurrentThreadId(), main_id);

  ThreadRecord finished;
  finished.ThreadId = 7;
  finished.Name = "Worker one";
  finished.Finished = true;
  finished.Terminated = true;
  finished.FreeOnTerminate = true;
  // Fills the record's last set, last clear, last try and last action texts directly, in that
  // order, as Worker one shows them.
  static_cast<LockBookkeeping&>(finished) = {"Beta [1]", "Beta [0]", "Beta", "Clear"};
  registry->AddThread(&finished);
  ThreadRecord stopping;
  stopping.ThreadId = 8;
  stopping.Name = "Worker three";
  stopping.Terminated = true;
  // The suspend count is printed as stored, so -1 appears in the report.
  stopping.SuspendCount = -1;
  registry->AddThread(&stopping);

  // A running thread with a record holds Gamma while the main thread reports.
  ThreadRecord running;
  running.Name = "Worker two";
  running.SuspendCount = 1;
  test::Signal holding;
  test::Signal done;
  std::thread worker([&] {
    {
      platform::SectionGuard guard(ThreadListSection);
      // Only the worker knows its own id, so the worker writes it, holding ThreadListSection.
      running.ThreadId = GetCurrentThreadId();
    }
    registry->AddThread(&running);
    registry->SetExclusive(&gamma, 1);
    holding.Set();
    done.Wait();
    registry->ClearExclusive(&gamma, 1);
    registry->RemoveThread(&running);
  });
  // Waits until the worker has registered and holds Gamma, so its record lists after the two added
  // above and Gamma shows as owned.
  holding.Wait();

  // Set then cleared, Beta stays listed with no owner and count 0. The bracketed number in the
  // lock texts is the count after the action: Beta [1], then Beta [0], then Alpha [2].
  registry->SetExclusive(&beta, 1);
  registry->ClearExclusive(&beta, 1);
  registry->SetExclusive(&alpha, 2);
  // Reported while the worker holds Gamma once and the main thread holds Alpha twice.
  const test::ShownReport report = RaiseAndReport(false, "Registry test");
  // Lets the worker release Gamma and remove its record only after the report is taken.
  done.Set();
  worker.join();
  registry->ClearExclusive(&alpha, 2);

  const std::string i1 = "       | ";
  const std::string i2 = "       |        | ";
  // Worker one shows State Finished although it is also Terminated, so Finished takes precedence,
  // and a record with neither flag shows Running. The main thread's entry has no FreeOnTerminate,
  // State or Suspend count lines.
  const std::string expected =
      OpeningLines("Registry test", main_id) +
      "Exception raise thread: Main thread\r\n\r\n"
      "Module locks:\r\n\r\n"
      "Alpha\r\n" +
      i1 + "Owned by thread: Main thread\r\n" + i1 + "Lock count: 2\r\n" + "Beta\r\n" + i1 +
      "Owned by thread: N/A\r\n" + i1 + "Lock count: 0\r\n" + "Gamma\r\n" + i1 +
      "Owned by thread: Worker two\r\n" + i1 + "Lock count: 1\r\n" +
      "\r\nModule threads:\r\n\r\n"
      "Main thread\r\n" +
      i1 + "Id: " + Id(main_id) + "\r\n" + i1 + "Owned locks: \r\n" + i2 + "Alpha [ 2 times ]\r\n" +
      i1 + "Last lock set: Alpha [2]\r\n" + i1 + "Last lock clear: Beta [0]\r\n" + i1 +
      "Last lock try: Alpha\r\n" + i1 + "Last lock action: Set\r\n" + "Worker one\r\n" + i1 +
      "Id: 7\r\n" + i1 + "FreeOnTerminate: 1\r\n" + i1 + "State: Finished\r\n" + i1 +
      "Suspend count: 0\r\n" + i1 + "Owned locks: \r\n" + i1 + "Last lock set: Beta [1]\r\n" + i1 +
      "Last lock clear: Beta [0]\r\n" + i1 + "Last lock try: Beta\r\n" + i1 +
      "Last lock action: Clear\r\n" + "Worker three\r\n" + i1 + "Id: 8\r\n" + i1 +
      "FreeOnTerminate: 0\r\n" + i1 + "State: Terminated\r\n" + i1 + "Suspend count: -1\r\n" + i1 +
      "Owned locks: \r\n" + i1 + "Last lock set: \r\n" + i1 + "Last lock clear: \r\n" + i1 +
      "Last lock try: \r\n" + i1 + "Last lock action: \r\n" + "Worker two\r\n" + i1 +
      "Id: " + Id(running.ThreadId) + "\r\n" + i1 + "FreeOnTerminate: 0\r\n" + i1 +
      "State: Running\r\n" + i1 + "Suspend count: 1\r\n" + i1 + "Owned locks: \r\n" + i2 +
      "Gamma [ 1 times ]\r\n" + i1 + "Last lock set: Gamma [1]\r\n" + i1 + "Last lock clear: \r\n" +
      i1 + "Last lock try: Gamma\r\n" + i1 + "Last lock action: Set\r\n";
  EXPECT_EQ(report.text, expected);
  EXPECT_EQ(report.message,
            "Exception catch with message \"Getthread index out of bounds. \" by raiser "
            "TAThreadManager at location \"TAThreadManager.GetThread\".\r\n\r\n");
  // The GetThread error itself is not fatal; held locks together with thread records make this
  // report fatal.
  EXPECT_TRUE(ReportFatal);
  // The records live on the stack, so they leave the registry before they go out of scope.
  registry->RemoveThread(&finished);
  registry->RemoveThread(&stopping);
}

TEST(RegistryReport, HeldLocksMakeTheReportFatalOnlyWithThreadRecords) {
  // A report is fatal when the error is, or when a lock is held while a thread record exists; a
  // held lock with no record leaves it non-fatal.
  const struct {
    bool record;
    bool held;
    bool fatal_error;
    bool report_fatal;
  } cases[] = {
      {false, false, false, false}, {false, true, false, false}, {true, false, false, false},
      {true, true, false, true},    {false, true, true, true},   {true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "record " << c.record << ", held " << c.held
                                    << ", fatal error " << c.fatal_error);
    test::ScopedRegistry registry;
    TALock free_lock("Free");
    TALock lock("Held");
    ThreadRecord record;
    record.ThreadId = 9;
    record.Name = "Idle";
    if (c.record) registry->AddThread(&record);
    if (c.held) registry->SetExclusive(&lock, 1);
    // Starts from the opposite value, so the check proves that the report set ReportFatal in
    // either direction.
    ReportFatal = !c.report_fatal;
    RaiseAndReport(c.fatal_error, "Fatal test");
    EXPECT_EQ(ReportFatal, c.report_fatal);
    if (c.held) registry->ClearExclusive(&lock, 1);
    if (c.record) registry->RemoveThread(&record);
  }
}

TEST(RegistryReport, NamesTheRaisingThread) {
  // Main reports from the main thread, WithRecord from a worker registered with the Reporter
  // record, and WithoutRecord from an unregistered worker.
  enum class Reporter { Main, WithRecord, WithoutRecord };
  const struct {
    Reporter reporter;
    const char* who;
  } cases[] = {{Reporter::Main, "Main thread"},
               {Reporter::WithRecord, "Reporter"},
               {Reporter::WithoutRecord, "N/A"}};
  const std::string i1 = "       | ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    test::ScopedRegistry registry;
    ThreadRecord record;
    record.Name = "Reporter";
    test::ShownReport report;
    uint32_t reporter_id = 0;
    auto run = [&] {
      // Taken inside run, so it is the id of whichever thread raises.
      reporter_id = GetCurrentThreadId();
      report = RaiseAndReport(false, "Thread test");
    };
    switch (c.reporter) {
      case Reporter::Main:
        run();
        break;
      case Reporter::WithRecord:
        test::RunOnThread(run, &record);
        break;
      case Reporter::WithoutRecord:
        test::RunOnThread(run);
        break;
    }
    // No lock is created in these cases, so Module locks is empty, and the main thread is listed
    // in every case.
    std::string expected =
        OpeningLines("Thread test", reporter_id) + "Exception raise thread: " + c.who +
        "\r\n\r\n"
        "Module locks:\r\n\r\n"
        "\r\nModule threads:\r\n\r\n"
        "Main thread\r\n" +
        i1 + "Id: " + Id(platform::MainThreadId()) + "\r\n" + i1 + "Owned locks: \r\n" + i1 +
        "Last lock set: \r\n" + i1 + "Last lock clear: \r\n" + i1 + "Last lock try: \r\n" + i1 +
        "Last lock action: \r\n";
    // Only a registered worker adds its own entry, listed under the worker's own id.
    if (c.reporter == Reporter::WithRecord) {
      expected += "Reporter\r\n" + i1 + "Id: " + Id(reporter_id) + "\r\n" + i1 +
                  "FreeOnTerminate: 0\r\n" + i1 + "State: Running\r\n" + i1 +
                  "Suspend count: 0\r\n" + i1 + "Owned locks: \r\n" + i1 + "Last lock set: \r\n" +
                  i1 + "Last lock clear: \r\n" + i1 + "Last lock try: \r\n" + i1 +
                  "Last lock action: \r\n";
    }
    EXPECT_EQ(report.text, expected);
  }
}

}  // namespace
}  // namespace foot
