/*
 * Runs every call to the report host on one worker thread started in the constructor. Post queues
 * a task under the mutex and, when asked to wait, blocks until that task has run. Serve pops tasks
 * one at a time and runs each with the mutex released, so Post can queue more meanwhile. The
 * destructor raises stopping_ and joins, and Serve returns only once the queue is empty, so tasks
 * posted before destruction still run.
 */
#include "foot/platform/win32/report_window.h"

#include <cstdio>

namespace foot::platform {

void StderrReportHost::SetMessageText(const std::string& line) {
  line_ = line;
}

void StderrReportHost::SetReportText(const std::string& text) {
  text_ = text;
}

void StderrReportHost::Show(const std::function<void()>& dismiss) {
  std::fwrite(line_.data(), 1, line_.size(), stderr);
  std::fwrite(text_.data(), 1, text_.size(), stderr);
  std::fputs("\r\n", stderr);
  std::fflush(stderr);
  dismiss();
}

ReportWindow::ReportWindow(std::unique_ptr<ReportHost> host, std::function<void()> dismiss)
    : host_(std::move(host)), dismiss_(std::move(dismiss)), thread_([this] { Serve(); }) {}

ReportWindow::~ReportWindow() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReportWindow::SetMessageText(const std::string& line) {
  Post([this, line] { host_->SetMessageText(line); }, true);
}

void ReportWindow::SetReportText(const std::string& text) {
  Post([this, text] { host_->SetReportText(text); }, true);
}

void ReportWindow::ShowAsync() {
  Post([this] { host_->Show(dismiss_); }, false);
}

void ReportWindow::Post(std::function<void()> task, bool wait) {
  bool done = false;
  std::unique_lock<std::mutex> lock(mutex_);
  if (wait) {
    // The wrapper captures done by reference; that is enough because this caller does not return
    // until the wrapper has set done under the mutex and Serve's notify_all has woken it.
    tasks_.emplace_back([&, task = std::move(task)] {
      task();
      std::lock_guard<std::mutex> inner(mutex_);
      done = true;
    });
  } else {
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
  if (wait) changed_.wait(lock, [&] { return done; });
}

void ReportWindow::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and nothing left to serve
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
    changed_.notify_all();
  }
}

}  // namespace foot::platform
