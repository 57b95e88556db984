#include "MetaDataElementStorageUnit.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace {

// Where the elements live. A record holds elements by the hundred thousand, made and freed
// together (reading a file, rebuilding the tree): each element class comes from slabs of
// elements of its size, so that an element costs its size and no allocator header, and
// freeing a tree puts its elements on their size's free list instead of handing each back
// to the system allocator. The slabs go back to the system when no element is left. The
// sanitizer builds use the system allocator, which checks every element's lifetime.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define METADATA_ITEM_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define METADATA_ITEM_POOL 0
#endif
#endif
#ifndef METADATA_ITEM_POOL
#define METADATA_ITEM_POOL 1
#endif

class TItemPool {
 public:
  static constexpr size_t KGrain = 8;  // every element class is aligned to 8
  static constexpr size_t KLargest = 256;

  static TItemPool& Instance() {
    static TItemPool* const Pool = new TItemPool;  // outlives every element
    return *Pool;
  }

  void* Allocate(size_t ASize) {
    const size_t Class = ClassOf(ASize);
    const TGuard Guard(FLock);
    if (TFree* Free = FFree[Class]) {
      FFree[Class] = Free->Next;
      ++FLive;
      return Free;
    }
    const size_t Size = Class * KGrain;
    TCursor& Cursor = FCursors[Class];
    if (Cursor.Next == nullptr || static_cast<size_t>(Cursor.End - Cursor.Next) < Size) {
      // A new slab of this size; what is left of the old one stays unused.
      const size_t Count = std::max<size_t>((KSlabBytes - sizeof(TSlab)) / Size, 1);
      auto* Slab = static_cast<TSlab*>(std::malloc(sizeof(TSlab) + Count * Size));
      if (Slab == nullptr) {
        throw std::bad_alloc();
      }
      Slab->Previous = FLastSlab;
      FLastSlab = Slab;
      Cursor.Next = reinterpret_cast<char*>(Slab + 1);
      Cursor.End = Cursor.Next + Count * Size;
    }
    void* Result = Cursor.Next;
    Cursor.Next += Size;
    ++FLive;
    return Result;
  }

  void Release(void* APointer, size_t ASize) noexcept {
    const size_t Class = ClassOf(ASize);
    const TGuard Guard(FLock);
    auto* Free = static_cast<TFree*>(APointer);
    Free->Next = FFree[Class];
    FFree[Class] = Free;
    if (--FLive == 0) {
      // The last element is gone (a record closed): the slabs go back to the system.
      while (FLastSlab != nullptr) {
        TSlab* Previous = FLastSlab->Previous;
        std::free(FLastSlab);
        FLastSlab = Previous;
      }
      std::fill(std::begin(FFree), std::end(FFree), nullptr);
      std::fill(std::begin(FCursors), std::end(FCursors), TCursor());
    }
  }

 private:
  static constexpr size_t KSlabBytes = 64 * 1024;
  static constexpr size_t KClasses = KLargest / KGrain + 1;
  struct TFree {
    TFree* Next;
  };
  // A slab begins with the link to the slab made before it; its elements follow.
  struct TSlab {
    TSlab* Previous;
  };
  // Where the next element of a size is cut from its newest slab.
  struct TCursor {
    char* Next = nullptr;
    char* End = nullptr;
  };
  // Elements may be made on a worker thread; the pool is held for a few instructions only.
  class TGuard {
   public:
    explicit TGuard(std::atomic_flag& ALock) : FLock(ALock) {
      while (FLock.test_and_set(std::memory_order_acquire)) {
        std::this_thread::yield();
      }
    }
    ~TGuard() { FLock.clear(std::memory_order_release); }
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

   private:
    std::atomic_flag& FLock;
  };

  static size_t ClassOf(size_t ASize) { return (std::max<size_t>(ASize, sizeof(TFree)) + KGrain - 1) / KGrain; }

  std::atomic_flag FLock = ATOMIC_FLAG_INIT;
  size_t FLive = 0;  // elements handed out and not released
  TSlab* FLastSlab = nullptr;
  TFree* FFree[KClasses] = {};
  TCursor FCursors[KClasses];
};

// The handlers of the elements that have any (TCustomMetaDataItem::SetOnChange, ...).
std::unordered_map<const void*, TMetaDataItemHandlers>& HandlerTable() {
  static std::unordered_map<const void*, TMetaDataItemHandlers> Table;
  return Table;
}

std::mutex& HandlerTableMutex() {
  static std::mutex Mutex;
  return Mutex;
}

}  // namespace

static_assert(TItemPool::KGrain == ItemMemoryAlignment, "the slabs cut their pieces at the alignment they promise");

void* AllocateItemMemory(std::size_t ASize) {
  if (METADATA_ITEM_POOL && ASize <= TItemPool::KLargest) {
    return TItemPool::Instance().Allocate(ASize);
  }
  return ::operator new(ASize);
}

void ReleaseItemMemory(void* APointer, std::size_t ASize) noexcept {
  if (APointer == nullptr) {
    return;
  }
  if (METADATA_ITEM_POOL && ASize <= TItemPool::KLargest) {
    TItemPool::Instance().Release(APointer, ASize);
    return;
  }
  ::operator delete(APointer);
}

// ---------------------------------------------------------------------------------------
// TMetaDataHandlerTable

TMetaDataItemHandlers* TMetaDataHandlerTable::Find(const void* AItem) {
  const std::lock_guard<std::mutex> Lock(HandlerTableMutex());
  const auto Found = HandlerTable().find(AItem);
  return Found != HandlerTable().end() ? &Found->second : nullptr;
}

TMetaDataItemHandlers& TMetaDataHandlerTable::Get(const void* AItem) {
  const std::lock_guard<std::mutex> Lock(HandlerTableMutex());
  return HandlerTable()[AItem];
}

void TMetaDataHandlerTable::Erase(const void* AItem) {
  const std::lock_guard<std::mutex> Lock(HandlerTableMutex());
  HandlerTable().erase(AItem);
}

// ---------------------------------------------------------------------------------------
// TChildBlockStorage, TItemText

// The blocks of children come from the element slabs too, as far as they fit.
void* TChildBlockStorage::AllocateBlock(std::size_t ASize) { return AllocateItemMemory(ASize); }

void TChildBlockStorage::ReleaseBlock(TBlock* ABlock, std::size_t AItemSize) noexcept {
  if (ABlock != nullptr) {
    ReleaseItemMemory(ABlock, sizeof(TBlock) + ABlock->Capacity * AItemSize);
  }
}

void TChildBlockStorage::CheckCapacity(std::size_t ACount) {
  if (ACount > UINT32_MAX) {
    throw std::length_error("too many child elements");
  }
}

const QString& TItemText::Get() const {
  static const QString Empty;
  return FText ? *FText : Empty;
}

void TItemText::Set(const QString& AValue) {
  if (AValue.isEmpty()) {
    FText.reset();
  } else if (FText) {
    *FText = AValue;
  } else {
    FText = std::make_unique<QString>(AValue);
  }
}
