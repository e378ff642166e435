/*
 * Registers each lock with ThreadManager when it is made and unregisters it when destroyed, doing
 * neither while no registry exists.
 */
#include "foot/support/lock.h"

#include "foot/support/failure_report.h"
#include "foot/support/thread_manager.h"

namespace foot {

TALock::TALock(const std::string& name) : Name(name) {
  if (ThreadManager != nullptr) ThreadManager->AddLock(this);
}

TALock::~TALock() {
  if (ThreadManager != nullptr) ThreadManager->RemoveLock(this);
}

}  // namespace foot
