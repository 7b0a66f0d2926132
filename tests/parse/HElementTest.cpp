/*
 * Builds small THElement trees by hand, without the parser, and checks captions, source spans,
 * attributes, name sets, ancestor and descendant searches, and the freeing of nodes. Nodes are
 * linked by handing a unique_ptr to SetParent, which gives back a raw pointer that the tests use
 * to go on building. Nodes refer to a shared page text through positions and lengths, so tests
 * that read text must set those numbers to match the literal they use. The last test also makes
 * nodes and attributes through NewNode and NewAttribute, which carve them from storage belonging
 * to another node, and moves the tree between threads.
 */
#include "parse/HElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvel {
namespace {

// Nodes share this one string instead of holding text of their own, which is why a later test can
// compare the addresses that Text() returns.
SourceText Text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

// A node made on the heap, holding `source` as its page text.
THElement* AddElement(THElement* parent, const std::string& name, SourceText source = nullptr) {
  auto node = std::make_unique<THElement>(std::move(source), nkElement);
  node->Name = name;
  // Ownership moves into the tree here. The returned raw pointer is good only while the tree that
  // holds the node lives.
  return THElement::SetParent(std::move(node), parent);
}

// The attribute has no place in an element yet; Owner is checked only after AddAttribute has
// accepted it.
std::unique_ptr<THAttribute> MakeAttribute(const std::string& name, const std::string& value) {
  auto attribute = std::make_unique<THAttribute>();
  attribute->Name = name;
  attribute->Value = value;
  return attribute;
}

// The set is written with a bar on both sides of each name, as in "|a|b|". The starting node
// itself is not among the results.
std::vector<THElement*> Collect(const THElement& from, const std::string& set) {
  std::vector<THElement*> list;
  from.CollectDescendants(TNameSet(set), list);
  return list;
}

TEST(HElementTest, CaptionsByKind) {
  const SourceText source = Text("");
  const struct {
    THNodeKind kind;
    const char* caption;
  } cases[] = {
      {nkRoot, ""},          {nkText, "テキスト"},        {nkScript, "スクリプト"},
      {nkComment, "コメント"}, {nkDocType, "DOCTYPE宣言"}, {nkXmlDecl, "XML宣言"},
      {nkProcInstr, "処理命令"}, {nkCData, "CDATAマーク区間"}, {nkInvalid, "不正な文字列"},
  };
  // For these kinds the caption is a fixed string that depends on the kind alone, and the root's
  // is empty. An element instead builds its caption from Name, so "p" gives "<p>".
  for (const auto& c : cases) EXPECT_EQ(THElement(source, c.kind).Caption(), c.caption);
  THElement element(source, nkElement);
  element.Name = "p";
  EXPECT_EQ(element.Caption(), "<p>");
}

TEST(HElementTest, SpansSelectTheSource) {
  const SourceText source = Text("<p class=x>hello</p>");
  THElement root(source, nkRoot);
  THElement* p = AddElement(&root, "p", source);
  // The start tag "<p class=x>" fills offsets 0 to 10, so its length is 11 and the content starts
  // at 11. The name follows the "<", which puts NamePos at 1.
  p->StartTagPos = 0;
  p->StartTagLen = 11;
  EXPECT_EQ(p->Parent, &root);
  ASSERT_EQ(root.ChildCount(), 1);
  EXPECT_EQ(root.Child(0), p);
  EXPECT_EQ(p->NamePos(), 1);
  EXPECT_EQ(p->NameLength(), 1);

  // Still open at the end of input: no end position yet, so no content.
  EXPECT_LT(p->ContentLength(), 0);
  EXPECT_EQ(p->ContentText(), "");

  // "hello" fills offsets 11 to 15, so the end tag starts at 16. Content runs from the end of the
  // start tag to the start of the end tag: 16 - 11 = 5 characters.
  p->EndTagPos = 16;
  p->EndTagLen = 4;
  EXPECT_EQ(p->ContentText(), "hello");

  auto text = std::make_unique<THElement>(source, nkText);
  text->TextPos = 11;
  text->TextLen = 5;
  // A text node has no tags, so NodeText reads TextPos and TextLen: 5 characters from offset 11.
  EXPECT_EQ(THElement::SetParent(std::move(text), p)->NodeText(), "hello");
}

TEST(HElementTest, AttributeNamesAreExactAndUnique) {
  const SourceText source = Text("");
  THElement element(source, nkElement);
  auto a = MakeAttribute("a", "1");
  // AddAttribute takes the unique_ptr by reference and empties it only on success. A refused
  // attribute therefore remains in the caller's pointer, as the duplicate below shows.
  ASSERT_TRUE(element.AddAttribute(a));
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(element.Attribute(0)->Owner, &element);

  auto duplicate = MakeAttribute("a", "2");
  EXPECT_FALSE(element.AddAttribute(duplicate));
  ASSERT_NE(duplicate, nullptr);  // stays with the caller
  // Names are compared with case, so "A" is a second attribute beside "a" and gets index 1, the
  // order of adding.
  auto upper = MakeAttribute("A", "3");
  EXPECT_TRUE(element.AddAttribute(upper));

  EXPECT_EQ(element.AttributeCount(), 2);
  EXPECT_EQ(element.AttributeValueByName("a"), "1");
  EXPECT_EQ(element.AttributeValueByName("A"), "3");
  EXPECT_EQ(element.AttributeName(1), "A");
  EXPECT_EQ(element.AttributeValue(1), "3");
  // A missing name yields an empty value, the same as an attribute whose value is empty;
  // HasAttribute or IndexOfAttribute tells the two apart.
  EXPECT_EQ(element.AttributeValueByName("b"), "");
  EXPECT_EQ(element.IndexOfAttribute("b"), -1);
  EXPECT_FALSE(element.HasAttribute("b"));
  EXPECT_TRUE(element.HasAttribute("A"));
}

// Uses far more attributes than a normal tag has, so that lookup and the duplicate check are also
// tried on a long list. The index found must still be the order of adding.
TEST(HElementTest, ManyAttributesStayUniqueAndFindable) {
  const SourceText source = Text("");
  THElement element(source, nkElement);
  for (int i = 0; i < 300; ++i) {
    auto attribute = MakeAttribute("n" + std::to_string(i), std::to_string(i));
    ASSERT_TRUE(element.AddAttribute(attribute));
  }
  for (int i = 0; i < 300; i += 7) {
    EXPECT_EQ(element.IndexOfAttribute("n" + std::to_string(i)), i);
    auto again = MakeAttribute("n" + std::to_string(i), "x");
    // A refused duplicate must not disturb the list: the count is still 300 after these attempts.
    EXPECT_FALSE(element.AddAttribute(again));
  }
  EXPECT_EQ(element.IndexOfAttribute("n300"), -1);
  EXPECT_EQ(element.AttributeCount(), 300);
}

// A name is a member when the set text contains it with a bar directly on each side. So "|TD|TD2|"
// has "TD2", "|TR|INS|DEL|" lacks "NS", and "a|b|" lacks "a" because no bar comes before it. By
// the same rule "a|b" is found in "|a|b|", and the empty name needs two bars in a row.
TEST(HElementTest, NameSetMembership) {
  const struct {
    const char* set;
    const char* name;
    bool member;
  } cases[] = {
      {"|TR|INS|DEL|", "TR", true},  {"|TR|INS|DEL|", "DEL", true},
      {"|TR|INS|DEL|", "tr", false}, {"|TR|INS|DEL|", "T", false},
      {"|TR|INS|DEL|", "NS", false}, {"|TR|INS|DEL|", "", false},
      {"|a||b|", "", true},          {"|TD|TD2|", "TD2", true},
      {"", "a", false},              {"a|b|", "a", false},
      {"|a|b|", "a|b", true},        {"|a|b", "b", false},
      {"|tr|ins|del|", "tr", true},  {"|tr|ins|del|", "td", false},
      {"|tr|x|", "x", true},         {"|p|", "P", false},
      {"(tr)", "tr", false},         {"|h1|h1|", "h1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.name);
    // The plain string search, the prepared TNameSet and the lookup that also takes a name's id
    // must agree on each row, including names that are no element, such as "a|b".
    EXPECT_EQ(NameSetContains(c.set, c.name), c.member);
    EXPECT_EQ(TNameSet(c.set).Contains(c.name), c.member);
    EXPECT_EQ(TNameSet(c.set).Contains(c.name, TElementNames::Id(c.name)), c.member);
  }
  // Nodes without a name (text, comments) ask for the empty name.
  for (const auto& [set, member] : {std::pair{"a||b", true}, {"||", true}, {"|", false}}) {
    // A single "|" does not hold the empty name, since one bar cannot stand on both sides of it.
    SCOPED_TRACE(set);
    EXPECT_EQ(NameSetContains(set, ""), member);
    EXPECT_EQ(TNameSet(set).Contains(""), member);
  }
}

TEST(HElementTest, AncestorsExcludeTheNodeAndTheRoot) {
  THElement root(Text(""), nkRoot);
  THElement* table = AddElement(&root, "table");
  THElement* tr = AddElement(table, "tr");
  THElement* td = AddElement(tr, "td");
  // The set lists both "table" and the empty name. The result is still false, so neither the node
  // itself nor the nameless root above it counts as an ancestor.
  EXPECT_FALSE(table->HasAncestorIn("|table||"));  // direct child of the root
  EXPECT_TRUE(td->HasAncestorIn("|table|"));
  EXPECT_TRUE(td->HasAncestorIn("|tr|"));
  EXPECT_FALSE(td->HasAncestorIn("|td|"));
}

TEST(HElementTest, CollectsDescendantsInPreOrder) {
  THElement root(Text(""), nkRoot);
  THElement* outer = AddElement(&root, "a");
  THElement* b = AddElement(outer, "b");
  THElement* inner = AddElement(b, "a");
  THElement* sibling = AddElement(&root, "a");
  THElement::SetParent(std::make_unique<THElement>(nullptr, nkText), b);

  // Inner lies below outer and so comes before sibling, although sibling is nearer to the root: a
  // node's whole subtree is listed before the next sibling.
  EXPECT_EQ(Collect(root, "|a|"), (std::vector<THElement*>{outer, inner, sibling}));
  EXPECT_EQ(Collect(*outer, "|a|"), (std::vector<THElement*>{inner}));
  // The result follows the tree, not the order of names in the set; b comes first here because it
  // is the parent of inner.
  EXPECT_EQ(Collect(*outer, "|b|a|"), (std::vector<THElement*>{b, inner}));
  EXPECT_EQ(Collect(*outer, "||").size(), 1u);  // the text node has an empty name
}

// Nodes and attributes carved from a root's storage among heap ones, a heap
// node below a carved one with storage of its own (its list slots, an
// attribute and a node carved there), and carved ones dropped early: built on one
// thread, read and freed on another. Names and values too long to stay
// inside their strings make a node ended twice, or never, show under the
// sanitizers.
TEST(HElementTest, CarvedTreeBuiltOnOneThreadIsFreedOnAnother) {
  const std::string name(40, 'n');
  const std::string value(40, 'v');
  auto root = std::make_unique<THElement>(Text("<p>"), nkRoot);
  // The lambda captures by reference, which works because join() runs in the same statement,
  // before the captured locals can go away. An ASSERT that fails inside it leaves only the lambda,
  // not the test.
  std::thread([&] {
    THElement* carved = THElement::SetParent(root->NewNode(nkElement), root.get());
    carved->Name = name;
    auto attribute = root->NewAttribute();
    attribute->Name = name;
    attribute->Value = value;
    ASSERT_TRUE(carved->AddAttribute(attribute));
    auto duplicate = root->NewAttribute();
    duplicate->Name = name;
    duplicate->Value = value;
    EXPECT_FALSE(carved->AddAttribute(duplicate));
    // The refused duplicate is still owned here, so it is ended while the root that supplied its
    // storage is alive.
    duplicate.reset();
    root->NewNode(nkText)->Name = name;  // dropped at once
    THElement* heap = AddElement(carved, name);
    auto own = heap->NewAttribute();
    own->Name = name;
    ASSERT_TRUE(heap->AddAttribute(own));
    // This node is carved from the root's storage but hangs below a heap node, so where a node's
    // storage lies and where it sits in the tree are independent.
    THElement* owner = THElement::SetParent(root->NewNode(nkElement), heap);
    THElement::SetParent(heap->NewNode(nkText), heap)->Name = name;
    THElement* inner = owner;
    for (int i = 0; i < 1000; ++i) {
      // Each new node becomes the parent of the next, giving a chain 1000 deep, while the call
      // that carves it is made on owner each time.
      inner = THElement::SetParent(owner->NewNode(nkElement), inner);
      inner->Name = name;
    }
  }).join();

  const THElement* carved = root->Child(0);
  // Addresses are compared, not contents: a carved node must refer to the very same string as the
  // root, not to an equal copy.
  EXPECT_EQ(&carved->Text(), &root->Text());
  EXPECT_EQ(carved->AttributeValueByName(name), value);
  EXPECT_EQ(carved->Attribute(0)->Owner, carved);
  const THElement* owner = carved->Child(0)->Child(0);
  EXPECT_EQ(owner->Parent, carved->Child(0));
  EXPECT_EQ(&owner->Child(0)->Text(), &root->Text());  // carved from a carved node
  EXPECT_EQ(Collect(*owner, "|" + name + "|").size(), 1000u);
  const THElement* heap = carved->Child(0);
  ASSERT_EQ(heap->ChildCount(), 2);
  EXPECT_EQ(heap->Child(1)->Text(), "");  // carved from a heap node without text
  EXPECT_EQ(heap->AttributeName(0), name);
  // The lambda must be mutable, because resetting the captured pointer changes it. The raw
  // pointers taken above dangle after this, so nothing may use them later.
  std::thread([tree = std::move(root)]() mutable { tree.reset(); }).join();
}

}  // namespace
}  // namespace tarvel
