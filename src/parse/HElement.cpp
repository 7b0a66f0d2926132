#include "parse/HElement.h"

#include <algorithm>
#include <cstddef>

#include "parse/BlockMemory.h"

namespace tarvel {

bool NameSetContains(std::string_view set, std::string_view name) {
  const size_t n = name.size();
  for (size_t at = set.find(name); at != std::string_view::npos; at = set.find(name, at + 1)) {
    if (at > 0 && set[at - 1] == '|' && at + n < set.size() && set[at + n] == '|') return true;
  }
  return false;
}

TNameSet::TNameSet(std::string_view set) : text_(set) {
  size_t start = set.find('|');
  if (start == std::string_view::npos) return;
  for (size_t bar; (bar = set.find('|', ++start)) != std::string_view::npos; start = bar) {
    if (bar == start) {
      holdsEmpty_ = true;
      continue;
    }
    const std::string_view name = set.substr(start, bar - start);
    if (const int32_t id = TElementNames::Id(name); id > 0)
      known_.set(static_cast<size_t>(id));
    else
      others_.emplace(name);
  }
}

bool TNameSet::ContainsByText(std::string_view name) const {
  // Text and other nodes have no name, and every subtree walk asks for them.
  if (name.empty()) return holdsEmpty_;
  // Only whole names between two bars are in the set; names holding a bar
  // are answered from the text.
  if (name.find('|') != std::string_view::npos) return NameSetContains(text_, name);
  if (const int32_t known = TElementNames::Id(name); known > 0)
    return known_.test(static_cast<size_t>(known));
  return others_.find(name) != others_.end();
}

std::string_view SourceSlice(std::string_view text, int32_t pos, int32_t len) {
  if (pos < 0 || len <= 0 || static_cast<size_t>(pos) >= text.size()) return {};
  return text.substr(static_cast<size_t>(pos), static_cast<size_t>(len));
}

// Memory for the nodes of one tree and their lists, carved in order from
// blocks and given back all at once. Each block is twice the size of the one
// before, so a tree of a million nodes takes a few dozen blocks. Small blocks
// come from the heap, which hands them to the next tree still mapped; large
// ones lie on huge pages.
class THElement::TStorage final : public std::pmr::memory_resource {
 public:
  explicit TStorage(SourceText source) : source_(std::move(source)) {}
  TStorage(const TStorage&) = delete;
  TStorage& operator=(const TStorage&) = delete;
  ~TStorage() override;

  // `bytes` at `alignment`, from the newest block while they fit there.
  void* Carve(size_t bytes, size_t alignment) {
    void* at = std::align(alignment, bytes, free_, left_);
    if (at == nullptr) at = CarveFromNewBlock(bytes, alignment);
    free_ = static_cast<char*>(at) + bytes;
    left_ -= bytes;
    return at;
  }

 private:
  struct alignas(std::max_align_t) Block {
    Block* next;
    size_t size;
  };
  static constexpr size_t kFirstBlockSize = 32 * 1024;
  static constexpr size_t kLargestGrowth = 64 * 1024 * 1024;

  void* CarveFromNewBlock(size_t bytes, size_t alignment);
  void* do_allocate(size_t bytes, size_t alignment) override { return Carve(bytes, alignment); }
  void do_deallocate(void*, size_t, size_t) override {}  // all goes at once
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  SourceText source_;        // the page text of the tree, when its root holds one
  Block* blocks_ = nullptr;  // the newest first
  void* free_ = nullptr;     // the unused end of the newest block
  size_t left_ = 0;
};

THElement::TStorage::~TStorage() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    FreeBlock(blocks_, blocks_->size);
    blocks_ = next;
  }
}

// A new block, larger than the previous one, or larger still when the
// request is; what was left in the previous one stays unused.
void* THElement::TStorage::CarveFromNewBlock(size_t bytes, size_t alignment) {
  const size_t grown = blocks_ == nullptr ? kFirstBlockSize
                                          : blocks_->size + std::min(blocks_->size, kLargestGrowth);
  const size_t size = std::max(grown, sizeof(Block) + alignment + bytes);
  blocks_ = new (AllocateBlock(size)) Block{blocks_, size};
  free_ = blocks_ + 1;
  left_ = size - sizeof(Block);
  return std::align(alignment, bytes, free_, left_);
}

void THAttribute::operator delete(THAttribute* attribute, std::destroying_delete_t) {
  const bool carved = attribute->carved_;
  attribute->~THAttribute();
  if (!carved) ::operator delete(attribute);
}

namespace {

const std::string& NoText() {
  static const std::string none;
  return none;
}

}  // namespace

THElement::THElement(SourceText source, THNodeKind kind) : Kind(kind), text_(source.get()) {
  if (source)
    storage_ = new TStorage(std::move(source));
  else
    text_ = &NoText();
}

THElement::THElement(const std::string* text, THNodeKind kind, TStorage* storage)
    : Kind(kind), carved_(true), storage_(storage), text_(text) {}

// The subtree is freed bottom up, last child first, climbing back through
// the parent links: neither the stack nor a work list grows with the depth,
// so a page of a million nested elements frees like a flat one. A node that
// owns storage has lost all its children by the time it goes, and drops its
// attributes before the storage their slots were carved from.
THElement::~THElement() {
  THElement* node = this;
  while (true) {
    if (!node->Children.empty()) {
      node = node->Children.back();
    } else if (node == this) {
      break;
    } else {
      node = node->Parent;
      node->Children.pop_back();
    }
  }
  if (carved_) return;
  while (!Attributes.empty()) Attributes.pop_back();
  delete storage_;
}

void THElement::operator delete(THElement* node, std::destroying_delete_t) {
  const bool carved = node->carved_;
  node->~THElement();
  if (!carved) ::operator delete(node);
}

THElement* THElement::SetParent(std::unique_ptr<THElement> node, THElement* parent) {
  node->Parent = parent;
  parent->Children.push_back(std::move(node), parent->Storage());
  return parent->Children.back();
}

THElement::TStorage& THElement::Storage() {
  if (storage_ == nullptr) storage_ = new TStorage(nullptr);
  return *storage_;
}

std::unique_ptr<THElement> THElement::NewNode(THNodeKind kind) {
  TStorage& storage = Storage();
  void* memory = storage.Carve(sizeof(THElement), alignof(THElement));
  return std::unique_ptr<THElement>(new (memory) THElement(text_, kind, &storage));
}

std::unique_ptr<THAttribute> THElement::NewAttribute() {
  void* memory = Storage().Carve(sizeof(THAttribute), alignof(THAttribute));
  auto attribute = std::unique_ptr<THAttribute>(new (memory) THAttribute());
  attribute->carved_ = true;
  return attribute;
}

std::string THElement::Caption() const {
  switch (Kind) {
    case nkRoot: return {};
    case nkElement: return "<" + Name + ">";
    case nkText: return "テキスト";
    case nkScript: return "スクリプト";
    case nkComment: return "コメント";
    case nkDocType: return "DOCTYPE宣言";
    case nkXmlDecl: return "XML宣言";
    case nkProcInstr: return "処理命令";
    case nkCData: return "CDATAマーク区間";
    case nkInvalid: return "不正な文字列";
  }
  return {};
}

std::string_view THElement::NodeText() const { return SourceSlice(*text_, TextPos, TextLen); }

std::string_view THElement::ContentText() const {
  return SourceSlice(*text_, StartTagPos + StartTagLen, ContentLength());
}

bool THElement::AddAttribute(std::unique_ptr<THAttribute>& attribute) {
  if (IndexOfAttribute(attribute->Name) >= 0) return false;
  attribute->Owner = this;
  Attributes.push_back(std::move(attribute), Storage());
  if (Attributes.size() == kIndexFrom) {
    attributeIndex_ = std::make_unique<AttributeIndex>();
    for (size_t i = 0; i < Attributes.size(); ++i)
      attributeIndex_->emplace(Attributes[i]->Name, static_cast<int32_t>(i));
  } else if (attributeIndex_) {
    attributeIndex_->emplace(Attributes.back()->Name, AttributeCount() - 1);
  }
  return true;
}

std::string THElement::AttributeValueByName(std::string_view name) const {
  const int32_t i = IndexOfAttribute(name);
  return i < 0 ? std::string() : Attributes[i]->Value;
}

int32_t THElement::IndexOfAttribute(std::string_view name) const {
  if (attributeIndex_) {
    auto found = attributeIndex_->find(name);
    return found == attributeIndex_->end() ? -1 : found->second;
  }
  for (int32_t i = AttributeCount() - 1; i >= 0; --i)
    if (Attributes[i]->Name == name) return i;
  return -1;
}

bool THElement::HasAncestorIn(std::string_view set) const {
  for (const THElement* node = Parent; node != nullptr && node->Kind != nkRoot;
       node = node->Parent) {
    if (NameSetContains(set, node->Name)) return true;
  }
  return false;
}

void THElement::CollectDescendants(const TNameSet& set, std::vector<THElement*>& list) const {
  // Pre-order with an explicit stack: children are pushed in reverse so the
  // first child is taken first.
  std::vector<THElement*> stack;
  stack.insert(stack.end(), std::make_reverse_iterator(Children.end()),
               std::make_reverse_iterator(Children.begin()));
  while (!stack.empty()) {
    THElement* node = stack.back();
    stack.pop_back();
    if (set.Contains(node->Name, node->NameId)) list.push_back(node);
    stack.insert(stack.end(), std::make_reverse_iterator(node->Children.end()),
                 std::make_reverse_iterator(node->Children.begin()));
  }
}

}  // namespace tarvel
