#include "defs/DataNode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

#include "parse/BlockMemory.h"
#include "parse/TextUtils.h"

namespace tarvel {
namespace {

// Bytes that end a piece: every path of a data tree read on each page is
// cut into pieces.
constexpr TByteSet kPathSeparators("\\\r\n");

// Reads the piece of `text` that starts at `pos` and moves `pos` past the
// break that ends it. Every byte of `separators` is a break, and so is CR LF
// taken together. A break at the very end adds no empty piece.
bool NextPiece(std::string_view text, const TByteSet& separators, size_t& pos,
               std::string_view& piece) {
  if (pos >= text.size()) return false;
  const size_t found = separators.FindIn(text.substr(pos));
  const size_t end = found == std::string_view::npos ? text.size() : pos + found;
  piece = text.substr(pos, end - pos);
  if (end == text.size())
    pos = end;
  else
    pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  return true;
}

bool NeedsEscape(unsigned char c) {
  return c <= 0x20 || c == '%' || c == '&' || c == '<' || c == '>' || c == '\\';
}

void AppendEncoded(std::string& out, std::string_view value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c)) {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += ch;
    }
  }
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// Decodes the escape whose digits start at `pos` (just past a "%") and
// returns where the text goes on. A non-digit there is dropped; a digit
// followed by a non-digit keeps the digit and drops the other byte; an escape
// cut by the end of the text gives nothing.
size_t DecodeEscape(std::string_view text, size_t pos, std::string& out) {
  if (pos >= text.size()) return text.size();
  const int high = HexValue(text[pos]);
  if (high < 0) return pos + 1;
  if (pos + 1 >= text.size()) return text.size();
  const int low = HexValue(text[pos + 1]);
  out += low >= 0 ? static_cast<char>(high * 16 + low) : text[pos];
  return pos + 2;
}

bool IsBlank(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c >= 0x01 && c <= 0x20;
}

// A start tag's name: the token without its first and last byte, so an
// unfinished "<ab" at the end of the input names "a".
std::string_view TagName(std::string_view token) {
  return token.size() < 2 ? std::string_view() : token.substr(1, token.size() - 2);
}

// Every backslash followed by "n" becomes CR LF.
std::string ExpandLineBreaks(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

}  // namespace

std::string EncodeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  AppendEncoded(out, value);
  return out;
}

std::string DecodeValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t percent = std::min(text.find('%', pos), text.size());
    out.append(text, pos, percent - pos);
    pos = percent == text.size() ? percent : DecodeEscape(text, percent + 1, out);
  }
  return out;
}

TTinyParser::TTinyParser(std::string_view text) : text_(text.substr(0, text.find('\0'))) {
  NextToken();
}

TTinyTokenKind TTinyParser::NextToken() {
  while (position_ < text_.size() && IsBlank(text_[position_])) ++position_;
  tokenStart_ = position_;
  if (position_ == text_.size()) {
    kind_ = tkEnd;
  } else if (text_[position_] == '<') {
    kind_ = position_ + 1 < text_.size() && text_[position_ + 1] == '/' ? tkEndTag : tkStartTag;
    const size_t close = text_.find('>', position_ + 1);
    position_ = close == std::string_view::npos ? text_.size() : close + 1;
  } else {
    kind_ = tkText;
    position_ = std::min(text_.find('<', position_), text_.size());
  }
  return kind_;
}

std::string_view TTinyParser::TokenText() const {
  return text_.substr(tokenStart_, position_ - tokenStart_);
}

namespace {

// Fixed-size slots carved in order from blocks on huge pages; a freed slot
// goes to a list that the next node takes from first. The blocks stay for
// the life of the process, as heap memory mostly does.
class TNodePool {
 public:
  // Fresh slots in a row, handed to one thread.
  struct TRun {
    char* next = nullptr;
    size_t left = 0;  // slots
  };

  static TNodePool& Get() {
    static TNodePool* const pool = new TNodePool();  // never ends: nodes may outlive statics
    return *pool;
  }

  // A freed slot, or nullptr when none is there to take.
  void* TakeFreed() {
    // Read without the lock only to spare it when nothing was freed: as a
    // program starts, every node is fresh.
    if (freed_.load(std::memory_order_relaxed) == nullptr) return nullptr;
    const std::lock_guard lock(mutex_);
    Slot* const slot = freed_.load(std::memory_order_relaxed);
    if (slot != nullptr) freed_.store(slot->next, std::memory_order_relaxed);
    return slot;
  }

  // Up to kRunSize fresh slots.
  TRun TakeRun() {
    const std::lock_guard lock(mutex_);
    if (left_ == 0) {
      next_ = static_cast<char*>(AllocateBlock(kBlockSize));
      left_ = kBlockSize / sizeof(TDataNode);
    }
    const TRun run{next_, std::min(left_, kRunSize)};
    next_ += run.left * sizeof(TDataNode);
    left_ -= run.left;
    return run;
  }

  void Free(void* memory) noexcept {
    const std::lock_guard lock(mutex_);
    PushFreed(memory);
  }

  // The slots of a run that were not used become freed ones, under one lock.
  void GiveBack(TRun run) noexcept {
    const std::lock_guard lock(mutex_);
    for (; run.left > 0; --run.left, run.next += sizeof(TDataNode)) PushFreed(run.next);
  }

 private:
  struct Slot {
    Slot* next;
  };

  // The caller holds the mutex.
  void PushFreed(void* memory) noexcept {
    freed_.store(new (memory) Slot{freed_.load(std::memory_order_relaxed)},
                 std::memory_order_relaxed);
  }

  static constexpr size_t kBlockSize = kHugePageSize;
  static constexpr size_t kRunSize = 64;

  std::mutex mutex_;
  // Changed under the mutex only.
  std::atomic<Slot*> freed_ = nullptr;
  char* next_ = nullptr;
  size_t left_ = 0;  // slots
};

// A thread takes fresh slots a run at a time: reading tagged text makes a
// node per tag, and the pool is then locked once a run, not once a node.
// What is left of the run goes back when the thread ends.
class TThreadSlots {
 public:
  TThreadSlots() = default;
  TThreadSlots(const TThreadSlots&) = delete;
  TThreadSlots& operator=(const TThreadSlots&) = delete;
  ~TThreadSlots() { TNodePool::Get().GiveBack(run_); }

  void* Allocate() {
    if (void* slot = TNodePool::Get().TakeFreed()) return slot;
    if (run_.left == 0) run_ = TNodePool::Get().TakeRun();
    --run_.left;
    return std::exchange(run_.next, run_.next + sizeof(TDataNode));
  }

 private:
  TNodePool::TRun run_;
};

thread_local TThreadSlots threadSlots;

// Under AddressSanitizer nodes stay single heap blocks, which it watches one
// by one and whose references its leak check can follow.
constexpr bool kPooled = !kAddressSanitizer;

}  // namespace

void* TDataNode::operator new(size_t size) {
  if (!kPooled || size != sizeof(TDataNode)) return ::operator new(size);
  return threadSlots.Allocate();
}

void TDataNode::operator delete(void* node, size_t size) noexcept {
  if (!kPooled || size != sizeof(TDataNode)) return ::operator delete(node);
  TNodePool::Get().Free(node);
}

TDataNode::TDataNode(std::string name) : name_(std::move(name)) {}

TDataNode::~TDataNode() {
  std::vector<std::unique_ptr<TDataNode>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<TDataNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
}

TDataNode* TDataNode::AddChild(std::unique_ptr<TDataNode> child) {
  child->parent_ = this;
  // Most parents have two children or more (an attribute's type and value,
  // say): the first child makes room for two, saving a copy of the list.
  if (children_.empty()) children_.reserve(2);
  children_.push_back(std::move(child));
  TDataNode* added = children_.back().get();
  if (nameIndex_) {
    nameIndex_->emplace(added->name_, added);  // keeps an earlier child of that name
  } else if (children_.size() == kIndexFrom) {
    nameIndex_ = std::make_unique<NameIndex>();
    for (const auto& node : children_) nameIndex_->emplace(node->name_, node.get());
  }
  return added;
}

std::unique_ptr<TDataNode> TDataNode::TakeChild(size_t position) {
  std::unique_ptr<TDataNode> child = std::move(children_[position]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  child->parent_ = nullptr;
  if (nameIndex_) {
    const auto entry = nameIndex_->find(child->name_);
    if (entry->second == child.get()) {
      // The key views the leaving child's name, so it goes; a later child of
      // the same name, if any, becomes the first.
      nameIndex_->erase(entry);
      for (size_t i = position; i < children_.size(); ++i) {
        if (children_[i]->name_ == child->name_) {
          nameIndex_->emplace(children_[i]->name_, children_[i].get());
          break;
        }
      }
    }
  }
  return child;
}

std::unique_ptr<TDataNode> TDataNode::SetParent(TDataNode* newParent) {
  for (const TDataNode* node = newParent; node != nullptr; node = node->parent_)
    if (node == this) throw E_TDataNode_ParentIsSelf();
  if (parent_ == nullptr) {
    if (newParent == nullptr) return nullptr;
    throw std::logic_error("TDataNode::SetParent: a node without parent is owned by its holder");
  }
  size_t position = 0;
  while (parent_->children_[position].get() != this) ++position;
  std::unique_ptr<TDataNode> self = parent_->TakeChild(position);
  if (newParent == nullptr) return self;
  newParent->AddChild(std::move(self));
  return nullptr;
}

TDataNode* TDataNode::FindChild(std::string_view name) const {
  if (nameIndex_) {
    const auto found = nameIndex_->find(name);
    return found == nameIndex_->end() ? nullptr : found->second;
  }
  for (const auto& child : children_)
    if (child->name_ == name) return child.get();
  return nullptr;
}

TDataNode* TDataNode::ChildByName(std::string_view name) {
  TDataNode* child = FindChild(name);
  return child != nullptr ? child : AddChild(std::make_unique<TDataNode>(std::string(name)));
}

TDataNode* TDataNode::FindNode(std::string_view path) const {
  // Like Items, a const node hands out its nodes for writing; only the
  // start of the walk needs the cast.
  TDataNode* node = const_cast<TDataNode*>(this);
  size_t pos = 0;
  std::string_view name;
  while (node != nullptr && NextPiece(path, kPathSeparators, pos, name))
    node = node->FindChild(name);
  return node;
}

TDataNode* TDataNode::WriteValue(std::string_view path, std::string_view value) {
  TDataNode* node = this;
  size_t pos = 0;
  std::string_view name;
  while (NextPiece(path, kPathSeparators, pos, name)) node = node->ChildByName(name);
  node->Value = value;
  return node;
}

std::string TDataNode::ReadValue(std::string_view path) const {
  const TDataNode* node = FindNode(path);
  return node != nullptr ? node->Value : std::string();
}

std::string TDataNode::ReadValue(std::string_view path, std::string_view defaultValue) {
  if (const TDataNode* node = FindNode(path)) return node->Value;
  if (!defaultValue.empty()) WriteValue(path, defaultValue);
  return std::string(defaultValue);
}

int32_t TDataNode::ReadInteger(std::string_view path) const {
  const std::optional<int64_t> n = ReadInteger64(path);
  return n && std::in_range<int32_t>(*n) ? static_cast<int32_t>(*n) : 0;
}

std::optional<int64_t> TDataNode::ReadInteger64(std::string_view path) const {
  const TDataNode* node = FindNode(path);
  if (node == nullptr) return std::nullopt;
  int64_t n = 0;
  const char* end = node->Value.data() + node->Value.size();
  const auto [stop, error] = std::from_chars(node->Value.data(), end, n);
  if (error != std::errc() || stop != end) return std::nullopt;
  return n;
}

void TDataNode::WriteInteger(std::string_view path, int64_t n) {
  WriteValue(path, std::to_string(n));
}

bool TDataNode::ReadBool(std::string_view path) const { return ReadValue(path) == "True"; }

void TDataNode::WriteBool(std::string_view path, bool b) { WriteValue(path, b ? "True" : "False"); }

void TDataNode::DeleteNode(std::string_view path) {
  TDataNode* node = FindNode(path);
  if (node == nullptr) return;
  if (node->parent_ == nullptr) throw E_TDataNode_CannotDelRoot();
  node->SetParent(nullptr);  // the returned owner frees the subtree
}

void TDataNode::DeleteFirstChildren(size_t count) {
  count = std::min(count, children_.size());
  children_.erase(children_.begin(), children_.begin() + static_cast<std::ptrdiff_t>(count));
  if (nameIndex_) {
    nameIndex_->clear();
    for (const auto& node : children_) nameIndex_->emplace(node->name_, node.get());
  }
}

std::string TDataNode::GetPath() const {
  std::vector<const std::string*> names;
  for (const TDataNode* node = this; node->parent_ != nullptr; node = node->parent_)
    names.push_back(&node->name_);
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '\\';
    path += **it;
  }
  return path;
}

void TDataNode::CopyNode(std::string_view sourcePath, std::string_view destinationPath) {
  const TDataNode* source = FindNode(sourcePath);
  if (source == nullptr) return;
  // The source subtree in pre-order, each entry with the index of its
  // parent's entry. It is listed before anything is written, so that a
  // destination inside the source cannot make the walk endless; and the copy
  // follows the structure rather than rebuilding paths, which keeps a deep
  // subtree linear.
  struct Entry {
    const TDataNode* node;
    size_t parent;
  };
  std::vector<Entry> entries;
  std::vector<Entry> stack{{source, 0}};
  while (!stack.empty()) {
    const Entry entry = stack.back();
    stack.pop_back();
    const size_t index = entries.size();
    entries.push_back(entry);
    const auto& children = entry.node->children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.push_back({it->get(), index});
  }
  std::vector<TDataNode*> targets(entries.size());
  targets[0] = WriteValue(destinationPath, source->Value);
  for (size_t i = 1; i < entries.size(); ++i) {
    targets[i] = targets[entries[i].parent]->ChildByName(entries[i].node->name_);
    targets[i]->Value = entries[i].node->Value;
  }
}

std::string TDataNode::Text() const {
  std::string out;
  struct Frame {
    const TDataNode* node;
    size_t next;  // the child to write next
  };
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty()) {
    const TDataNode* node = stack.back().node;
    const size_t next = stack.back().next;
    if (next == node->children_.size()) {
      stack.pop_back();
      if (!stack.empty()) out.append("</").append(node->name_).append(">\r\n");
      continue;
    }
    ++stack.back().next;
    const TDataNode* child = node->children_[next].get();
    out.append("<").append(child->name_).append(">");
    if (child->Value.empty())
      out += "\r\n";
    else
      AppendEncoded(out, child->Value);
    stack.push_back({child, 0});
  }
  return out;
}

void TDataNode::SetText(std::string_view text) {
  try {
    TTinyParser parser(text);
    TDataNode* current = this;
    for (TTinyTokenKind kind = parser.Kind(); kind != tkEnd; kind = parser.NextToken()) {
      switch (kind) {
        case tkStartTag: current = current->ChildByName(TagName(parser.TokenText())); break;
        case tkEndTag:
          if (current->parent_ != nullptr) current = current->parent_;
          break;
        case tkText: current->Value = DecodeValue(parser.TokenText()); break;
        case tkEnd: break;
      }
    }
  } catch (const std::exception&) {
    throw E_TDataNode_Failed_SetText();
  }
}

void TDataNode::SaveToFile(const std::string& fileName) const { SaveFileText(fileName, Text()); }

void TDataNode::LoadFromFile(const std::string& fileName) {
  std::string raw;
  if (!LoadFileText(fileName, raw))
    throw EInOutError("ファイルを開けません: " + fileName + " (" + SystemReason(ENOENT) + ")",
                      ENOENT);
  std::string text;
  text.reserve(raw.size() + raw.size() / 16);
  size_t pos = 0;
  std::string_view line;
  while (NextPiece(raw, kLineBreaks, pos, line)) text.append(line).append("\r\n");
  SetText(text);
}

void TDataNode::ImportTabText(std::string_view text) {
  std::string prefix;
  size_t pos = 0;
  std::string_view line;
  while (NextPiece(text, kLineBreaks, pos, line)) {
    if (line.starts_with('<')) {
      prefix = line.substr(1);
    } else if (line.starts_with('>')) {
      prefix.clear();
    } else if (const size_t tab = line.find('\t'); tab != std::string_view::npos) {
      WriteValue(prefix + std::string(line.substr(0, tab)), ExpandLineBreaks(line.substr(tab + 1)));
    }
  }
}

}  // namespace tarvel
