// The data tree: named nodes, each with a text value and ordered children,
// addressed by paths of names separated by backslashes. The checker
// definitions, the settings and the check records are kept in such trees, and
// written to and read from the tagged text below.
//
// Tagged text: each node is "<name>", then its encoded value or, without a
// value, CR LF, then its children, then "</name>" CR LF. Reading it merges
// into a tree and never fails on damaged text: unbalanced tags, stray text
// and bad escapes are absorbed.
//
// Names and values are byte strings (UTF-8), compared byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvel {

class E_TDataNode_Failed_SetText : public std::runtime_error {
 public:
  E_TDataNode_Failed_SetText() : std::runtime_error("テキストの読み込み失敗") {}
};

class E_TDataNode_ParentIsSelf : public std::runtime_error {
 public:
  E_TDataNode_ParentIsSelf() : std::runtime_error("自分自身を親にすることはできません") {}
};

class E_TDataNode_CannotDelRoot : public std::runtime_error {
 public:
  E_TDataNode_CannotDelRoot() : std::runtime_error("ルートは削除できません") {}
};

// For callers that require a node at a path; the tree itself reports a
// missing node by returning nullptr.
class E_TDataNode_NodeNotFound : public std::runtime_error {
 public:
  E_TDataNode_NodeNotFound() : std::runtime_error("ノードが存在しません") {}
};

// Bytes 0x00 to 0x20 and each of % & < > \ become "%" and two upper-case
// hexadecimal digits; every other byte is copied. The result holds no blank
// and no "<", so it reads back as one text token.
std::string EncodeValue(std::string_view value);
// "%" and two hexadecimal digits (either case) become that byte. A broken
// escape is dropped, except a single digit before a non-digit, which is kept:
// "%G1" gives "1", "%4G" gives "4", a "%" or "%4" at the end gives nothing.
std::string DecodeValue(std::string_view text);

enum TTinyTokenKind : uint8_t {
  tkEnd = 0,
  tkStartTag = 1,
  tkEndTag = 2,
  tkText = 3,
};

// The reader of tagged text. Blanks and control bytes before a token are
// skipped; a tag runs from "<" to the first ">" (or the end), its inside not
// examined; a text token runs up to the next "<" (or the end), blanks
// included.
class TTinyParser {
 public:
  // Reads `text` up to its first NUL byte, which ends the input, in place:
  // the text must outlive the reader. Reads the first token.
  explicit TTinyParser(std::string_view text);

  TTinyTokenKind NextToken();
  TTinyTokenKind Kind() const { return kind_; }
  // The whole current token, brackets included; points into the text.
  std::string_view TokenText() const;

 private:
  std::string_view text_;
  size_t position_ = 0;
  size_t tokenStart_ = 0;
  TTinyTokenKind kind_ = tkEnd;
};

class TDataNode {
 public:
  explicit TDataNode(std::string name);
  // Frees the subtree from a work list, not by recursion: a damaged file can
  // nest hundreds of thousands of levels.
  ~TDataNode();
  TDataNode(const TDataNode&) = delete;
  TDataNode& operator=(const TDataNode&) = delete;
  // Nodes come from a pool of large blocks shared by every tree: the
  // definitions alone are tens of thousands of nodes, which a program reads
  // first thing, into memory that is all fresh.
  static void* operator new(size_t size);
  static void operator delete(void* node, size_t size) noexcept;

  const std::string& Name() const { return name_; }
  // Empty means that the node has no value.
  std::string Value;

  int32_t Count() const { return static_cast<int32_t>(children_.size()); }
  TDataNode* Items(int32_t index) const { return children_.at(index).get(); }
  TDataNode* Parent() const { return parent_; }

  // Appends `child` and becomes its parent; does not look at its name.
  TDataNode* AddChild(std::unique_ptr<TDataNode> child);
  // Moves this node to the end of `newParent`'s children and returns
  // nullptr; with nullptr, detaches it and hands it to the caller. Raises
  // E_TDataNode_ParentIsSelf, changing nothing, when `newParent` is this node
  // or one of its descendants. A node without parent belongs to whoever holds
  // it: with nullptr it stays as it is, a move raises std::logic_error.
  std::unique_ptr<TDataNode> SetParent(TDataNode* newParent);
  // The first child with exactly this name; when there is none, a new child
  // of that name appended at the end.
  TDataNode* ChildByName(std::string_view name);

  // Paths are relative to this node. A path is cut into names at every
  // backslash, CR, LF or CR LF; a separator at the very end adds nothing, so
  // "a\b\" is "a\b", "\a" starts with the empty name and "" is this node.
  //
  // Steps to the first child of each name in turn; nullptr when one is
  // missing.
  TDataNode* FindNode(std::string_view path) const;
  bool Exists(std::string_view path) const { return FindNode(path) != nullptr; }
  // Like FindNode, creating each missing node at the end of its parent's
  // list; sets the value of the last node (empty clears it) and returns it.
  TDataNode* WriteValue(std::string_view path, std::string_view value);
  // Empty when the path does not resolve.
  std::string ReadValue(std::string_view path) const;
  // The node's value when the path resolves, even an empty one. Otherwise
  // writes a non-empty default there first, so the next read finds it, and
  // returns the default.
  std::string ReadValue(std::string_view path, std::string_view defaultValue);
  // 0 when the node is missing or its value is not a decimal integer in the
  // 32-bit range (an optional "-" and digits only).
  int32_t ReadInteger(std::string_view path) const;
  // The value as ReadInteger reads it, over the 64-bit range; nullopt, not
  // 0, when the node is missing or its value is no such integer.
  std::optional<int64_t> ReadInteger64(std::string_view path) const;
  void WriteInteger(std::string_view path, int64_t n);
  // True exactly for the value "True".
  bool ReadBool(std::string_view path) const;
  void WriteBool(std::string_view path, bool b);
  // Detaches and frees the node at the path with its subtree; nothing happens
  // when the path does not resolve. Raises E_TDataNode_CannotDelRoot when the
  // node found has no parent. The empty path on a node that has a parent
  // frees this very node.
  void DeleteNode(std::string_view path);
  // Frees the first `count` children (all when there are fewer) in one
  // step, so trimming a long list stays linear.
  void DeleteFirstChildren(size_t count);
  // The names from below the root down to this node, joined by backslashes;
  // empty for a root.
  std::string GetPath() const;
  // Merges the source node's value and subtree into the node at the
  // destination path, creating it: nodes already there keep their place and
  // take the source's values, nodes only there are kept, new ones are
  // appended in source order. Nothing happens when the source does not
  // resolve.
  void CopyNode(std::string_view sourcePath, std::string_view destinationPath);

  // The tagged text of the children; this node's own name and value are not
  // written.
  std::string Text() const;
  // Merges tagged text into the tree below this node. A start tag enters the
  // child of that name (created when missing), any end tag returns to the
  // parent (above this node too, when it has one), text replaces the value
  // of the node entered. Damaged text raises nothing; a failure while
  // reading (out of memory) raises E_TDataNode_Failed_SetText and leaves the
  // nodes made so far.
  void SetText(std::string_view text);
  // Writes Text(), replacing the file in one step. Raises EInOutError.
  void SaveToFile(const std::string& fileName) const;
  // Reads the file with its line breaks made CR LF and merges it as
  // SetText does. Raises EInOutError, also when the file does not exist.
  void LoadFromFile(const std::string& fileName);
  // Merges tab-block text: a line "<prefix" sets the prefix, a line ">"
  // clears it, a line "name TAB value" writes the value (with each "\n"
  // made CR LF) at prefix + name; other lines are ignored.
  void ImportTabText(std::string_view text);

 private:
  // Sibling lists are searched linearly while short. From this many children
  // on, a node keeps an index of the first child of each name, so that tens
  // of thousands of records under one node still load in linear time.
  static constexpr size_t kIndexFrom = 32;
  // Keys view the children's own names, which never change.
  using NameIndex = std::unordered_map<std::string_view, TDataNode*>;

  TDataNode* FindChild(std::string_view name) const;
  std::unique_ptr<TDataNode> TakeChild(size_t position);

  const std::string name_;
  TDataNode* parent_ = nullptr;
  std::vector<std::unique_ptr<TDataNode>> children_;
  // Null, or the first child of every name among the children.
  std::unique_ptr<NameIndex> nameIndex_;
};

}  // namespace tarvel
