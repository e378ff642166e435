// The window that shows a failure report, served by a thread of its own.
//
// The failing thread hands the window its two texts (each hand-over waits until the
// window's thread has taken the text), asks it to show itself without waiting, and
// then holds until the window's side calls the dismiss routine it was given.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace foot::platform {

// What shows a report. Every call comes on the report window's own thread.
class ReportHost {
 public:
  virtual ~ReportHost() = default;
  // The one-line description of the caught exception.
  virtual void SetMessageText(const std::string& line) = 0;
  // The full report, lines separated by "\r\n".
  virtual void SetReportText(const std::string& text) = 0;
  // The window is to be shown. Dismiss lets the failing thread go on; it may be
  // called from any thread, at once or later.
  virtual void Show(const std::function<void()>& dismiss) = 0;
};

// Writes the catch line and the report to standard error, then dismisses at once.
class StderrReportHost : public ReportHost {
 public:
  void SetMessageText(const std::string& line) override;
  void SetReportText(const std::string& text) override;
  void Show(const std::function<void()>& dismiss) override;

 private:
  std::string line_;
  std::string text_;
};

class ReportWindow {
 public:
  ReportWindow(std::unique_ptr<ReportHost> host, std::function<void()> dismiss);
  ~ReportWindow();
  ReportWindow(const ReportWindow&) = delete;
  ReportWindow& operator=(const ReportWindow&) = delete;

  // Both return once the window's thread has taken the text.
  void SetMessageText(const std::string& line);
  void SetReportText(const std::string& text);
  // Returns at once; the window's thread shows the report.
  void ShowAsync();

 private:
  void Post(std::function<void()> task, bool wait);
  void Serve();

  std::unique_ptr<ReportHost> host_;
  std::function<void()> dismiss_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace foot::platform
