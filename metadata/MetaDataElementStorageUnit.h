// Where the metadata elements live and what they keep outside themselves: the slabs the
// elements are cut from, the block of an element's children, the text an element holds
// itself, and the table of the few elements that have change or use handlers. The element
// classes (MetaDataElementsUnit) use these; nothing here knows an element's class.
#pragma once

#include "MetaDataInterfacesUnit.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// Memory for one element (or one child block) of ASize bytes, aligned to
// ItemMemoryAlignment, from the slabs of its size; larger ones come from the system.
constexpr std::size_t ItemMemoryAlignment = 8;
void* AllocateItemMemory(std::size_t ASize);
void ReleaseItemMemory(void* APointer, std::size_t ASize) noexcept;

// Change and use handlers set on one element (rare; kept out of the element itself, in a
// table beside all elements).
struct TMetaDataItemHandlers {
  TNotifyEvent OnChange;
  TNotifyEvent OnUsedChanged;
};

// The table of the elements that have handlers, keyed by the element. Elements may be made
// and freed on a worker thread: every call holds the table's lock.
class TMetaDataHandlerTable {
 public:
  // The handlers of AItem, null when it has none.
  static TMetaDataItemHandlers* Find(const void* AItem);
  // The handlers of AItem, made empty when it has none.
  static TMetaDataItemHandlers& Get(const void* AItem);
  static void Erase(const void* AItem);
};

// The blocks of TMetaDataChildren: a count, the room, then the children.
class TChildBlockStorage {
 protected:
  struct TBlock {
    uint32_t Size;
    uint32_t Capacity;
  };
  static void* AllocateBlock(std::size_t ASize);
  static void ReleaseBlock(TBlock* ABlock, std::size_t AItemSize) noexcept;
  // The room for ACount items of AItemSize; throws std::length_error beyond 32 bits.
  static void CheckCapacity(std::size_t ACount);
};

// The child elements of one element, which owns them: one pointer in the element. A leaf
// holds no block; a parent one block with the count, the room and the children.
template <class TItem>
class TMetaDataChildren : private TChildBlockStorage {
 public:
  using TItemPtr = std::unique_ptr<TItem>;
  TMetaDataChildren() = default;
  ~TMetaDataChildren() {
    if (FBlock == nullptr) {
      return;
    }
    for (TItemPtr& Item : *this) {
      Item.~TItemPtr();
    }
    ReleaseBlock(FBlock, sizeof(TItemPtr));
  }
  TMetaDataChildren(const TMetaDataChildren&) = delete;
  TMetaDataChildren& operator=(const TMetaDataChildren&) = delete;

  std::size_t size() const { return FBlock != nullptr ? FBlock->Size : 0; }
  bool empty() const { return size() == 0; }
  TItemPtr* begin() { return Items(); }
  TItemPtr* end() { return Items() + size(); }
  const TItemPtr* begin() const { return Items(); }
  const TItemPtr* end() const { return Items() + size(); }
  TItemPtr& operator[](std::size_t AIndex) { return Items()[AIndex]; }
  const TItemPtr& operator[](std::size_t AIndex) const { return Items()[AIndex]; }
  // Room for ACount children in all, so that appending up to them moves none.
  void reserve(std::size_t ACount) {
    const std::size_t Capacity = FBlock != nullptr ? FBlock->Capacity : 0;
    if (ACount <= Capacity) {
      return;
    }
    CheckCapacity(ACount);
    auto* Block = static_cast<TBlock*>(AllocateBlock(sizeof(TBlock) + ACount * sizeof(TItemPtr)));
    Block->Size = static_cast<uint32_t>(size());
    Block->Capacity = static_cast<uint32_t>(ACount);
    auto* Moved = reinterpret_cast<TItemPtr*>(Block + 1);
    for (std::size_t I = 0; I < Block->Size; ++I) {
      new (Moved + I) TItemPtr(std::move(Items()[I]));
      Items()[I].~TItemPtr();
    }
    ReleaseBlock(FBlock, sizeof(TItemPtr));
    FBlock = Block;
  }
  void push_back(TItemPtr&& AItem) {
    const std::size_t Count = size();
    if (FBlock == nullptr || Count == FBlock->Capacity) {
      reserve(Count < 4 ? 4 : Count * 2);
    }
    new (Items() + Count) TItemPtr(std::move(AItem));
    ++FBlock->Size;
  }
  // AItem becomes child AIndex (0 to size()); the ones from there move one on.
  void insert(std::size_t AIndex, TItemPtr&& AItem) {
    push_back(std::move(AItem));
    std::rotate(begin() + AIndex, end() - 1, end());
  }
  // Takes child AIndex out; the ones after it move one back.
  TItemPtr take(std::size_t AIndex) {
    std::rotate(begin() + AIndex, begin() + AIndex + 1, end());
    TItemPtr Item = std::move(Items()[size() - 1]);
    Items()[size() - 1].~TItemPtr();
    --FBlock->Size;
    return Item;
  }

 private:
  TItemPtr* Items() const { return FBlock != nullptr ? reinterpret_cast<TItemPtr*>(FBlock + 1) : nullptr; }
  TBlock* FBlock = nullptr;
};

// A value text an element holds itself: one pointer, none while it is empty (most elements
// hold no text of their own: the text of one read from a file stays its node's).
class TItemText {
 public:
  TItemText() = default;
  TItemText(const TItemText&) = delete;
  TItemText& operator=(const TItemText&) = delete;
  const QString& Get() const;
  bool isEmpty() const { return !FText; }
  void Set(const QString& AValue);
  void clear() { FText.reset(); }

 private:
  std::unique_ptr<QString> FText;
};
