#include "foot/support/pointer_list.h"

#include <cstddef>
#include <cstring>

#include "foot/platform/memory.h"
#include "foot/support/exception.h"

namespace foot {

TAList::TAList(bool thread_safe) : ThreadSafe(thread_safe) {
  SetCapacity(4);
}

TAList::~TAList() {
  SetCapacity(0);
}

void TAList::SetCapacity(int32_t new_capacity) {
  if (new_capacity == Capacity) return;
  Items = static_cast<void**>(
      platform::ReallocMem(Items, static_cast<std::size_t>(new_capacity) * sizeof(void*)));
  Capacity = new_capacity;
}

void TAList::Grow() {
  if (Capacity > 64) {
    Delta = 32;
  } else if (Capacity > 32) {
    Delta = 16;
  } else {
    Delta = 4;
  }
  SetCapacity(Capacity + Delta);
}

int32_t TAList::Add(void* item) {
  if (Count == Capacity) Grow();
  Items[Count] = item;
  return Count++;
}

void* TAList::GetItem(int32_t index) {
  if (index < 0 || index >= Count) {
    RaiseError("Getitem index out of bounds.", "TAList.GetItem", this, false);
  }
  return Items[index];
}

void TAList::Delete(int32_t index) {
  if (index < 0 || index >= Count) {
    RaiseError("Delete index out of bounds.", "TAList.Delete", this, false);
  }
  --Count;
  if (index < Count) {
    std::memmove(Items + index, Items + index + 1,
                 static_cast<std::size_t>(Count - index) * sizeof(void*));
  }
  if (Count % Delta == 0) SetCapacity(Count);
}

int32_t TAList::Remove(void* item) {
  const int32_t index = IndexOf(item);
  if (index > -1) Delete(index);
  return index;
}

int32_t TAList::IndexOf(void* item) {
  for (int32_t i = 0; i < Count; ++i) {
    if (Items[i] == item) return i;
  }
  return -1;
}

}  // namespace foot
