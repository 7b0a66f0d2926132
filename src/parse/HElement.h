// The element tree of one checked page.
//
// Every node and attribute records the span of the page text it was cut from:
// a 0-based byte offset and a byte count into the text in its editing form
// (UTF-8, CR LF), so that any of them can be selected in the source editor.
// A node made on the heap holds the page text; a node carved from another
// node's storage reads the text of that node, which outlives it.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "parse/ElementNames.h"

namespace tarvel {

// The page text, shared by the page and the nodes made on the heap for it.
using SourceText = std::shared_ptr<const std::string>;

enum THNodeKind : int32_t {
  nkRoot = 0,
  nkElement = 1,
  nkText = 2,
  nkScript = 3,
  nkComment = 4,
  nkDocType = 5,
  nkXmlDecl = 6,
  nkProcInstr = 7,
  nkCData = 8,
  nkInvalid = 9,
};

// A name set is one string such as "|TR|INS|DEL|"; `name` belongs to it when
// "|" + name + "|" occurs in it (so the empty name belongs when "||" does).
bool NameSetContains(std::string_view set, std::string_view name);

// A name set read once, for sets that are asked very often; Contains answers
// exactly as NameSetContains on the same text. A known element name is
// answered by its id when the caller has it.
class TNameSet {
 public:
  explicit TNameSet(std::string_view set);
  // `id` is the name's TElementNames id, or 0 to look the name up by text.
  bool Contains(std::string_view name, int32_t id = 0) const {
    return id > 0 ? known_.test(static_cast<size_t>(id)) : ContainsByText(name);
  }

 private:
  bool ContainsByText(std::string_view name) const;

  std::string text_;
  bool holdsEmpty_ = false;                       // "||" occurs: the empty name belongs
  std::bitset<TElementNames::kCount + 1> known_;  // the element names, by id
  std::unordered_set<std::string, TNameHash, std::equal_to<>> others_;  // the other names
};

// `len` bytes of `text` from `pos`; empty when the span is negative or lies
// outside the text, clipped when it runs past the end.
std::string_view SourceSlice(std::string_view text, int32_t pos, int32_t len);

class THElement;

// The children or the attributes of a node: owned, in order. Its slots come
// from the storage the appender names, which frees them with the tree; it
// keeps no allocator of its own, which every node would pay for twice.
template <class T>
class TOwnedList {
 public:
  TOwnedList() = default;
  TOwnedList(const TOwnedList&) = delete;
  TOwnedList& operator=(const TOwnedList&) = delete;
  ~TOwnedList() {
    while (size_ > 0) pop_back();
  }

  T* const* begin() const { return items_; }
  T* const* end() const { return items_ + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* operator[](size_t i) const { return items_[i]; }
  T* back() const { return items_[size_ - 1]; }
  T* at(size_t i) const {
    if (i >= size_) throw std::out_of_range("TOwnedList::at");
    return items_[i];
  }

  void push_back(std::unique_ptr<T> item, std::pmr::memory_resource& storage) {
    if (size_ == capacity_) Grow(storage);
    items_[size_++] = item.release();
  }
  void pop_back() { delete items_[--size_]; }

 private:
  // Twice the slots; the old ones stay in the storage until it goes.
  void Grow(std::pmr::memory_resource& storage) {
    const uint32_t capacity = capacity_ == 0 ? 1 : 2 * capacity_;
    if (capacity <= capacity_) throw std::length_error("TOwnedList");
    auto* items = static_cast<T**>(storage.allocate(capacity * sizeof(T*), alignof(T*)));
    std::copy(items_, items_ + size_, items);
    items_ = items;
    capacity_ = capacity;
  }

  T** items_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

class THAttribute {
 public:
  // Ends the attribute; its memory goes back to the heap unless it was carved
  // from a tree's storage (THElement::NewAttribute), which the tree frees.
  void operator delete(THAttribute* attribute, std::destroying_delete_t);

  std::string Name;
  int32_t NamePos = 0;
  int32_t NameLen = 0;
  // 0 when the attribute was written without "=" (a minimized attribute).
  int32_t EqualsPos = 0;
  std::string Value;
  // The value token as written, quotes included; the name for a minimized one.
  int32_t ValuePos = 0;
  int32_t ValueLen = 0;
  const THElement* Owner = nullptr;

 private:
  friend class THElement;
  bool carved_ = false;
};

class THElement {
  class TStorage;

 public:
  THElement(SourceText source, THNodeKind kind);
  ~THElement();
  THElement(const THElement&) = delete;
  THElement& operator=(const THElement&) = delete;
  // Ends the node; its memory goes back to the heap unless it was carved by
  // NewNode, whose storage is freed as a whole.
  void operator delete(THElement* node, std::destroying_delete_t);

  // Gives `node` to `parent`, which appends it to its children and frees it
  // with itself. Returns the node.
  static THElement* SetParent(std::unique_ptr<THElement> node, THElement* parent);

  // A node, or an attribute, carved from this node's storage, which is freed
  // in one piece: its own for a node made on the heap, its tree's for a
  // carved one. The child and attribute lists come from there too. For a tree
  // builder, far cheaper than a heap block each. What is made here must end
  // up under the storage's owner, or be freed before it; the memory of one
  // freed early is only given back with the rest. A carved node reads this
  // node's page text.
  std::unique_ptr<THElement> NewNode(THNodeKind kind);
  std::unique_ptr<THAttribute> NewAttribute();

  // The display label: "<name>" for an element, a fixed word for other kinds.
  std::string Caption() const;

  int32_t ChildCount() const { return static_cast<int32_t>(Children.size()); }
  THElement* Child(int32_t i) const { return Children.at(static_cast<size_t>(i)); }

  // The whole page text; empty for a node made without one.
  const std::string& Text() const { return *text_; }
  // The bytes of the token the node was made from (kinds 2 to 9).
  std::string_view NodeText() const;
  // Where the element name stands in the source: right after "<".
  int32_t NamePos() const { return StartTagPos + 1; }
  int32_t NameLength() const { return static_cast<int32_t>(Name.size()); }
  // The text between start tag and end tag; empty while the end is unknown.
  int32_t ContentLength() const { return EndTagPos - StartTagPos - StartTagLen; }
  std::string_view ContentText() const;

  int32_t AttributeCount() const { return static_cast<int32_t>(Attributes.size()); }
  THAttribute* Attribute(int32_t i) const { return Attributes.at(static_cast<size_t>(i)); }
  const std::string& AttributeName(int32_t i) const { return Attribute(i)->Name; }
  const std::string& AttributeValue(int32_t i) const { return Attribute(i)->Value; }
  // False, and `attribute` stays with the caller, when one with exactly the
  // same name is present; otherwise takes it, appends it and becomes its owner.
  bool AddAttribute(std::unique_ptr<THAttribute>& attribute);
  bool HasAttribute(std::string_view name) const { return IndexOfAttribute(name) >= 0; }
  // The value of the attribute with exactly this name; empty when none.
  std::string AttributeValueByName(std::string_view name) const;
  // -1 when no attribute has exactly this name.
  int32_t IndexOfAttribute(std::string_view name) const;

  // Whether an element between this node and the root (both excluded) has a
  // name in `set`.
  bool HasAncestorIn(std::string_view set) const;
  // Appends, in pre-order, every descendant whose name is in `set`.
  void CollectDescendants(const TNameSet& set, std::vector<THElement*>& list) const;

  // The fields are ordered so that they pack: a page can make a million nodes.
  const THNodeKind Kind;
  int32_t TextPos = 0;
  int32_t TextLen = 0;
  int32_t StartTagPos = 0;
  int32_t StartTagLen = 0;
  int32_t EndTagPos = 0;
  int32_t EndTagLen = 0;
  // The TElementNames id of Name as the tree builder gave it; 0 for other
  // names. Whoever changes Name afterwards changes this too.
  int32_t NameId = 0;
  // Entries on the tree builder's open-element stack when the node was made.
  int32_t Depth = 0;
  bool IsEmpty = false;
  bool ClosedAtStartTag = false;
  bool EndTagOmitted = false;

 private:
  bool carved_ = false;  // made by NewNode: its memory belongs to a storage

 public:
  THElement* Parent = nullptr;
  // Add through SetParent.
  TOwnedList<THElement> Children;
  std::string Name;
  // In source order, no two with the same name; add through AddAttribute.
  TOwnedList<THAttribute> Attributes;

 private:
  THElement(const std::string* text, THNodeKind kind, TStorage* storage);
  TStorage& Storage();

  // A carved node's tree storage; a heap node's own, made when first needed
  // (at once when it holds a page text) and freed after its subtree.
  TStorage* storage_ = nullptr;
  const std::string* text_;

  // Name lookups walk the list while it is short and use this index once an
  // element has many attributes, so a hostile tag stays linear.
  static constexpr size_t kIndexFrom = 16;
  using AttributeIndex = std::unordered_map<std::string, int32_t, TNameHash, std::equal_to<>>;
  std::unique_ptr<AttributeIndex> attributeIndex_;  // null while the list is short
};

}  // namespace tarvel
