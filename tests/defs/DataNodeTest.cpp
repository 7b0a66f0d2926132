#include "defs/DataNode.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "parse/TextUtils.h"

#include "TestSupport.h"

namespace tarvel {
namespace {

using namespace std::string_view_literals;

// Views instead of C strings, so that a case with the sv suffix can hold a zero byte. Both point
// at literals, which outlive the loops.
struct TextCase {
  std::string_view input;
  std::string_view expected;
};

// The names of a node's children in order, joined by spaces.
std::string ChildNames(const TDataNode& node) {
  std::string names;
  for (int32_t i = 0; i < node.Count(); ++i) {
    // The separator goes before each name but the first, so an empty name still shows: children
    // "a" and "" give "a " with a trailing blank.
    if (i > 0) names += ' ';
    names += node.Items(i)->Name();
  }
  return names;
}

// The tagged text that reading `text` into a fresh root gives.
std::string Reread(std::string_view text) {
  TDataNode root("Root");
  root.SetText(text);
  return root.Text();
}

// ---------------------------------------------------------------------------
// Value encoding

TEST(DataNodeValueCodec, EncodeEscapesBlanksControlsAndMarkupBytes) {
  // Bytes up to and including the blank, the percent sign, both angle brackets, the ampersand and
  // the backslash turn into a percent sign and two upper-case hex digits. 0x7F and the UTF-8 or
  // stray bytes above it pass unchanged.
  const TextCase cases[] = {
      {" ", "%20"},         {"\r\n", "%0D%0A"},       {"50%", "50%25"},
      {"a<b>", "a%3Cb%3E"}, {"a&b\\c", "a%26b%5Cc"},  {"\0\t\x1f"sv, "%00%09%1F"},
      {"\x7f!~", "\x7f!~"}, {"日本\xff", "日本\xff"}, {"", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "value \"" << c.input << "\"");
    EXPECT_EQ(EncodeValue(c.input), c.expected);
  }
}

TEST(DataNodeValueCodec, DecodeRestoresEscapesAndDropsBrokenOnes) {
  // A broken escape loses its percent sign and the first character that is not a hex digit, while
  // a digit before that character stays: %4%41 loses both percent signs and gives 441. An escape
  // cut off by the end of the text goes altogether, so %4 gives nothing. Hex digits count in
  // either case.
  const TextCase cases[] = {
      {"%41%62", "Ab"},
      {"%0d%0a", "\r\n"},
      {"%e6%97%A5", "日"},
      {"%4", ""},
      {"a%", "a"},
      {"%G1", "1"},
      {"%4G", "4"},
      {"%%41", "41"},
      {"%4%41", "441"},
      {"100% sure", "100sure"},
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text \"" << c.input << "\"");
    EXPECT_EQ(DecodeValue(c.input), c.expected);
  }
}

TEST(DataNodeValueCodec, EveryByteSurvivesTheTaggedText) {
  TDataNode root("Root");
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    all += byte;
    // Zero, blanks and line breaks come back only because they are escaped: raw, a zero byte would
    // end the text and blanks before a token would be skipped.
    root.WriteValue("b" + std::to_string(b), byte);
  }
  root.WriteValue("all", all);

  TDataNode copy("Root");
  copy.SetText(root.Text());
  // 256 nodes for the single bytes and one for "all".
  ASSERT_EQ(copy.Count(), 257);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(::testing::Message() << "byte " << b);
    EXPECT_EQ(copy.Items(b)->Name(), "b" + std::to_string(b));
    EXPECT_EQ(copy.Items(b)->Value, std::string(1, static_cast<char>(b)));
  }
  EXPECT_EQ(copy.ReadValue("all"), all);
}

// ---------------------------------------------------------------------------
// The reader of tagged text

TEST(DataNodeTinyParser, CutsTokensAndSkipsBlanksBeforeThem) {
  // Blanks are skipped before a token but kept at the end of a text token. A tag runs to the first
  // closing bracket, even across another opening one, and without a closing bracket it runs to the
  // end of the input. A zero byte ends the input, so the tag after it gives no token.
  const struct {
    std::string_view input;
    std::vector<std::pair<TTinyTokenKind, std::string_view>> tokens;
  } cases[] = {
      {" \r\n\t<a>x y \r\n</a>\r\n",
       {{tkStartTag, "<a>"}, {tkText, "x y \r\n"}, {tkEndTag, "</a>"}}},
      {"<a<b>c", {{tkStartTag, "<a<b>"}, {tkText, "c"}}},
      {"<a", {{tkStartTag, "<a"}}},
      {"<", {{tkStartTag, "<"}}},
      {"</", {{tkEndTag, "</"}}},
      {"</zzz x>y>", {{tkEndTag, "</zzz x>"}, {tkText, "y>"}}},
      {"<>", {{tkStartTag, "<>"}}},
      {"x\0<a>"sv, {{tkText, "x"}}},
      {"\x01\x1f "sv, {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input \"" << c.input << "\"");
    // The constructor already stands on the first token, which is why Kind() is checked before
    // NextToken() moves on.
    TTinyParser parser(c.input);
    for (const auto& [kind, text] : c.tokens) {
      EXPECT_EQ(parser.Kind(), kind);
      EXPECT_EQ(parser.TokenText(), text);
      parser.NextToken();
    }
    EXPECT_EQ(parser.Kind(), tkEnd);
    EXPECT_EQ(parser.NextToken(), tkEnd);  // and it stays at the end
  }
}

// ---------------------------------------------------------------------------
// Tagged text

TEST(DataNodeTaggedText, WritesEachShapeOfNode) {
  // The layout depends on value and children. A node with a value puts it right after the start
  // tag, with no line break, even when children follow as in "ins". A node without a value gets a
  // line break there, as "FPI" and the empty "alt" show. A line break follows each end tag.
  TDataNode root("Root");
  root.Value = "not written";
  root.WriteValue("support", "True");
  root.WriteValue("FPI\\a", "x y");
  root.WriteValue("ins", "ins");
  root.WriteValue("ins\\contents", "%");
  root.ChildByName("alt");
  EXPECT_EQ(root.Text(),
            "<support>True</support>\r\n"
            "<FPI>\r\n<a>x%20y</a>\r\n</FPI>\r\n"
            "<ins>ins<contents>%25</contents>\r\n</ins>\r\n"
            "<alt>\r\n</alt>\r\n");
  EXPECT_EQ(TDataNode("Root").Text(), "");
}

// Each input is read into a fresh root; the result is shown as the root's
// tagged text, then "|" and the root's own value.
TEST(DataNodeTaggedText, AbsorbsDamagedText) {
  // An end tag closes the current node whatever name it carries, and at the root it does nothing.
  // A later text replaces an earlier one, so "v" gives way to "u". Everything between the brackets
  // is the name, attributes included. An unclosed tag still loses its last character as if that
  // were the bracket: "ab" becomes "a" and a lone "a" becomes the empty name.
  const TextCase cases[] = {
      {"<a>1</a><a>2</a>", "<a>2</a>\r\n|"},
      {"<a><b>x</b></zzz>y", "<a>\r\n<b>x</b>\r\n</a>\r\n|y"},
      {"</x></y><a>1", "<a>1</a>\r\n|"},
      {"<a>v<b>w</b>u</a>", "<a>u<b>w</b>\r\n</a>\r\n|"},
      {"<a>\r\n  x y \r\n</a>", "<a>x%20y%20%0D%0A</a>\r\n|"},
      {"<a>   </a>", "<a>\r\n</a>\r\n|"},
      {"<a>%zz1%</a>", "<a>z1</a>\r\n|"},
      {"<a>x\0<b>y</b>"sv, "<a>x</a>\r\n|"},
      {"<a b=\"1\">", "<a b=\"1\">\r\n</a b=\"1\">\r\n|"},
      {"<a<b>", "<a<b>\r\n</a<b>\r\n|"},
      {"<>x</>", "<>x</>\r\n|"},
      {"<ab", "<a>\r\n</a>\r\n|"},
      {"<a", "<>\r\n</>\r\n|"},
      {"text only", "|text only"},
      {">>", "|>>"},
      {"", "|"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input \"" << c.input << "\"");
    TDataNode root("Root");
    root.SetText(c.input);
    EXPECT_EQ(root.Text() + "|" + root.Value, c.expected);
  }
}

TEST(DataNodeTaggedText, MergesIntoTheTree) {
  TDataNode root("Root");
  root.WriteValue("a\\b", "1");
  root.WriteValue("a\\c", "2");
  root.WriteValue("a\\d", "3");
  // "c" is not mentioned and keeps its value, while the new names "e" and "f" go behind the
  // existing children.
  root.SetText("<a><b>9</b><d> </d><e>5</e></a><f>6</f>");
  EXPECT_EQ(ChildNames(root), "a f");
  EXPECT_EQ(ChildNames(*root.FindNode("a")), "b c d e");
  EXPECT_EQ(root.ReadValue("a\\b"), "9");
  EXPECT_EQ(root.ReadValue("a\\c"), "2");
  EXPECT_EQ(root.ReadValue("a\\d"), "3");  // only blanks between the tags
  EXPECT_EQ(root.ReadValue("a\\e"), "5");
  EXPECT_EQ(root.ReadValue("f"), "6");
}

TEST(DataNodeTaggedText, ExtraEndTagsClimbAboveANodeThatHasAParent) {
  TDataNode root("Root");
  TDataNode* x = root.ChildByName("x");
  // The first end tag closes "in", the second climbs from x to the root, and the third finds no
  // parent and is ignored. So z lands beside x although the text was read into x.
  x->SetText("<in>1</in></x></past-the-root><z>2</z>");
  EXPECT_EQ(ChildNames(root), "x z");
  EXPECT_EQ(root.ReadValue("x\\in"), "1");
  EXPECT_EQ(root.ReadValue("z"), "2");
}

// ---------------------------------------------------------------------------
// Nodes and paths

TEST(DataNodeTree, ChildByNameTakesTheFirstMatchOrAppends) {
  TDataNode root("Root");
  TDataNode* a = root.ChildByName("a");
  EXPECT_EQ(a->Parent(), &root);
  TDataNode* second = root.AddChild(std::make_unique<TDataNode>("a"));  // no name check
  EXPECT_EQ(root.Count(), 2);
  EXPECT_EQ(root.ChildByName("a"), a);
  // Names are compared with case, so "A" does not match "a" and is appended as a third child.
  TDataNode* upper = root.ChildByName("A");
  EXPECT_NE(upper, a);
  EXPECT_EQ(ChildNames(root), "a a A");
  EXPECT_EQ(root.Items(1), second);
  EXPECT_EQ(second->Parent(), &root);
  EXPECT_THROW(root.Items(3), std::out_of_range);
}

TEST(DataNodeTree, SetParentMovesDetachesAndRefusesCycles) {
  TDataNode root("Root");
  TDataNode* a = root.WriteValue("a", "");
  TDataNode* b = root.WriteValue("b", "");
  TDataNode* c = root.WriteValue("c", "");
  TDataNode* deep = root.WriteValue("a\\x\\y", "");

  // SetParent returns ownership only when the node ends up without a parent. Here the new parent c
  // owns a, so the result is null.
  EXPECT_EQ(a->SetParent(c), nullptr);
  EXPECT_EQ(ChildNames(root), "b c");
  EXPECT_EQ(a->Parent(), c);
  EXPECT_EQ(deep->GetPath(), "c\\a\\x\\y");
  EXPECT_EQ(b->SetParent(&root), nullptr);  // the same parent: moves to the end
  EXPECT_EQ(ChildNames(root), "c b");

  EXPECT_THROW(a->SetParent(a), E_TDataNode_ParentIsSelf);
  // deep lies below a, so this move would close a loop cut off from the root. The checks after it
  // show that a refused move leaves the tree as it was.
  EXPECT_THROW(a->SetParent(deep), E_TDataNode_ParentIsSelf);
  EXPECT_EQ(a->Parent(), c);
  EXPECT_EQ(deep->Parent()->Parent(), a);

  // The returned pointer now owns a and its subtree. It must stay alive for the uses of a and deep
  // below.
  std::unique_ptr<TDataNode> detached = a->SetParent(nullptr);
  EXPECT_EQ(detached.get(), a);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(c->Count(), 0);
  EXPECT_EQ(deep->GetPath(), "x\\y");  // a is now a root of its own

  EXPECT_EQ(root.SetParent(nullptr), nullptr);  // a root stays as it is
  TDataNode elsewhere("Root");
  // This root is a local variable that no parent owns, so its ownership cannot be handed to
  // another node.
  EXPECT_THROW(root.SetParent(&elsewhere), std::logic_error);
  EXPECT_EQ(elsewhere.Count(), 0);
  try {
    root.SetParent(&root);
    // FAIL returns from the test instead of throwing, so the handler below does not catch it.
    FAIL() << "no exception";
  } catch (const E_TDataNode_ParentIsSelf& e) {
    EXPECT_STREQ(e.what(), "自分自身を親にすることはできません");
  }
}

TEST(DataNodeTree, FindNodeWalksNamesCutAtBackslashesAndLineBreaks) {
  TDataNode root("Root");
  TDataNode* ab = root.WriteValue("a\\b", "");
  // Two backslashes in a row enclose an empty name, which is a real node here: the path runs
  // through "a", "" and "c".
  TDataNode* emptyName = root.WriteValue("a\\\\c", "");  // a, "", c
  TDataNode* leadingEmpty = root.WriteValue("\\a", "");
  // A carriage return and line feed together make one cut, while a carriage return followed by a
  // backslash makes two with an empty name between. A separator at the end adds no empty name, so
  // "a\b\" still finds b, and a lone backslash names the empty-named child of the root.
  const struct {
    std::string_view path;
    const TDataNode* expected;
  } cases[] = {
      {"", &root},           {"a\\b", ab},
      {"a\\b\\", ab},        {"a\r\nb", ab},
      {"a\nb", ab},          {"a\rb", ab},
      {"a\\\\c", emptyName}, {"a\r\\c", emptyName},
      {"\\a", leadingEmpty}, {"\\", leadingEmpty->Parent()},
      {"A\\b", nullptr},     {"a\\b\\c", nullptr},
      {"b", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "path \"" << c.path << "\"");
    EXPECT_EQ(root.FindNode(c.path), c.expected);
    EXPECT_EQ(root.Exists(c.path), c.expected != nullptr);
  }
  EXPECT_EQ(ChildNames(root), "a ");
  EXPECT_EQ(root.FindNode("a")->FindNode("b"), ab);  // relative to the node asked
}

TEST(DataNodeTree, WriteValueCreatesMissingNodesInOrder) {
  TDataNode root("Root");
  root.WriteValue("s\\x", "1");
  // Both y and z are created on the way, and y gets an empty value. The returned pointer is the
  // last node of the path.
  TDataNode* last = root.WriteValue("s\\y\\z", "2");
  EXPECT_EQ(last, root.FindNode("s\\y\\z"));
  EXPECT_EQ(ChildNames(*root.FindNode("s")), "x y");
  EXPECT_EQ(root.ReadValue("s\\y"), "");
  EXPECT_EQ(root.WriteValue("s\\x", ""), root.FindNode("s\\x"));
  EXPECT_EQ(root.Text(), "<s>\r\n<x>\r\n</x>\r\n<y>\r\n<z>2</z>\r\n</y>\r\n</s>\r\n");
  // An empty path names the node itself, so this sets the root's own value.
  EXPECT_EQ(root.WriteValue("", "own"), &root);
  EXPECT_EQ(root.Value, "own");
}

TEST(DataNodeTree, ReadValueWithDefaultWritesOnlyWhatIsMissing) {
  TDataNode root("Root");
  // An empty default is returned without creating x or y, so the tree stays empty.
  EXPECT_EQ(root.ReadValue("x\\y", ""), "");
  EXPECT_EQ(root.Count(), 0);
  EXPECT_EQ(root.ReadValue("x\\y"), "");
  EXPECT_EQ(root.Count(), 0);

  // With a default that is not empty, a read changes the tree: x and y are created and "d" is
  // stored, so the later default "other" is not used.
  EXPECT_EQ(root.ReadValue("x\\y", "d"), "d");
  EXPECT_EQ(root.ReadValue("x\\y"), "d");
  EXPECT_EQ(root.ReadValue("x\\y", "other"), "d");
  root.WriteValue("x\\y", "");
  EXPECT_EQ(root.ReadValue("x\\y", "other"), "");  // found, though empty
}

TEST(DataNodeTree, ReadsIntegersAndBooleans) {
  constexpr std::optional<int64_t> kNone;
  const struct {
    std::string_view value;
    int32_t integer;
    std::optional<int64_t> integer64;
    bool boolean;
  } cases[] = {
      {"42", 42, 42, false},
      {"-7", -7, -7, false},
      {"0", 0, 0, false},
      {"2147483647", INT32_MAX, INT32_MAX, false},
      {"-2147483648", INT32_MIN, INT32_MIN, false},
      {"2147483648", 0, 2147483648, false},
      {"9223372036854775807", 0, INT64_MAX, false},
      {"9223372036854775808", 0, kNone, false},
      {"12a", 0, kNone, false},
      {" 1", 0, kNone, false},
      {"+1", 0, kNone, false},
      {"0x10", 0, kNone, false},
      {"", 0, kNone, false},
      {"True", 0, kNone, true},
      {"true", 0, kNone, false},
      {"TRUE", 0, kNone, false},
      {"1", 1, 1, false},
      {"True ", 0, kNone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "value \"" << c.value << "\"");
    TDataNode root("Root");
    root.WriteValue("n", c.value);
    EXPECT_EQ(root.ReadInteger("n"), c.integer);
    EXPECT_EQ(root.ReadInteger64("n"), c.integer64);
    EXPECT_EQ(root.ReadBool("n"), c.boolean);
  }
  TDataNode root("Root");
  EXPECT_EQ(root.ReadInteger("missing"), 0);
  EXPECT_EQ(root.ReadInteger64("missing"), kNone);
  EXPECT_FALSE(root.ReadBool("missing"));
  EXPECT_EQ(root.Count(), 0);
  root.WriteInteger("i", INT32_MIN);
  root.WriteInteger("l", INT64_MIN);
  root.WriteBool("t", true);
  root.WriteBool("f", false);
  EXPECT_EQ(root.Text(),
            "<i>-2147483648</i>\r\n<l>-9223372036854775808</l>\r\n<t>True</t>\r\n<f>False</f>\r\n");
}

TEST(DataNodeTree, DeleteNodeFreesTheSubtreeButNeverARoot) {
  TDataNode root("Root");
  root.WriteValue("a\\b\\c", "1");
  root.WriteValue("a\\d", "2");
  root.DeleteNode("a\\b");
  EXPECT_EQ(root.Text(), "<a>\r\n<d>2</d>\r\n</a>\r\n");
  root.DeleteNode("a\\missing");  // nothing to delete
  root.DeleteNode("x\\y");
  EXPECT_EQ(root.Text(), "<a>\r\n<d>2</d>\r\n</a>\r\n");

  try {
    // The empty path means the node asked, and a root has no parent that could release it.
    root.DeleteNode("");
    FAIL() << "no exception";
  } catch (const E_TDataNode_CannotDelRoot& e) {
    EXPECT_STREQ(e.what(), "ルートは削除できません");
  }
  EXPECT_EQ(root.Count(), 1);

  // The same empty path works here because d has a parent. The pointer from FindNode is dead after
  // the call and must not be kept.
  root.FindNode("a\\d")->DeleteNode("");  // a node with a parent can delete itself
  EXPECT_EQ(root.Text(), "<a>\r\n</a>\r\n");
}

TEST(DataNodeTree, GetPathNamesTheNodeFromBelowTheRoot) {
  TDataNode root("Root");
  EXPECT_EQ(root.GetPath(), "");
  EXPECT_EQ(root.WriteValue("Settings", "")->GetPath(), "Settings");
  EXPECT_EQ(root.WriteValue("Settings\\current\\Ext", "")->GetPath(), "Settings\\current\\Ext");
  // The leading backslash stands for the empty-named parent of x, so the path can be given back to
  // FindNode unchanged.
  EXPECT_EQ(root.WriteValue("\\x", "")->GetPath(), "\\x");
}

TEST(DataNodeTree, CopyNodeMergesIntoTheDestination) {
  TDataNode root("Root");
  root.WriteValue("Settings\\default\\Ext\\HTML", "htm;html;shtml");
  root.WriteValue("Settings\\default\\Ext\\CSS", "css");
  root.WriteValue("Settings\\default\\Report", "");
  root.WriteValue("Settings\\default\\Font\\Size", "12");
  root.WriteValue("Settings\\current\\Font\\Name", "IPAGothic");
  root.WriteValue("Settings\\current\\Ext\\Extra", "x");
  root.WriteValue("Settings\\current\\Ext\\HTML", "htm");

  // Values of the source overwrite those of the destination, and nodes found just in the
  // destination stay. Existing children keep their places and new ones are appended: Font and Ext
  // were there already, so Report comes last, although the source lists it before Font.
  root.CopyNode("Settings\\default", "Settings\\current");
  EXPECT_EQ(root.ReadValue("Settings\\current\\Ext\\HTML"), "htm;html;shtml");
  EXPECT_EQ(root.ReadValue("Settings\\current\\Ext\\Extra"), "x");
  EXPECT_EQ(ChildNames(*root.FindNode("Settings\\current")), "Font Ext Report");
  EXPECT_EQ(ChildNames(*root.FindNode("Settings\\current\\Ext")), "Extra HTML CSS");
  EXPECT_EQ(ChildNames(*root.FindNode("Settings\\current\\Font")), "Name Size");
  EXPECT_EQ(root.ReadValue("Settings\\current\\Font\\Size"), "12");
  EXPECT_EQ(root.ReadValue("Settings\\default\\Ext\\HTML"), "htm;html;shtml");

  const std::string before = root.Text();
  // A missing source is no error, and "other" is not created either.
  root.CopyNode("Settings\\missing", "Settings\\other");
  EXPECT_EQ(root.Text(), before);
}

TEST(DataNodeTree, CopyNodeIntoItsOwnSubtreeEnds) {
  TDataNode root("Root");
  root.WriteValue("a", "1");
  root.WriteValue("a\\x", "2");
  // The destination b lies inside the source a. It receives a's value and x but no b of its own; a
  // copy that kept visiting the node it was creating would never end.
  root.CopyNode("a", "a\\b");
  EXPECT_EQ(root.Text(), "<a>1<x>2</x>\r\n<b>1<x>2</x>\r\n</b>\r\n</a>\r\n");
}

// ---------------------------------------------------------------------------
// The name index of large sibling lists

// Random additions (duplicates included), moves, deletions and lookups on one
// node whose child count swings across the indexing threshold; every lookup
// must give what a walk of the list gives.
TEST(DataNodeIndex, AgreesWithAWalkOfTheList) {
  std::mt19937 rng(2024);
  TDataNode root("Root");
  TDataNode* node = root.ChildByName("n");
  TDataNode* other = root.ChildByName("other");
  // With just 60 names, additions soon meet names that are already there.
  const auto name = [&rng] { return "k" + std::to_string(rng() % 60); };
  for (int step = 0; step < 6000; ++step) {
    const uint32_t action = rng() % 10;
    // The phase changes after each 600 steps. While growing, five of the ten actions add a child;
    // while shrinking, two do, and deletions take over the other three.
    const bool growing = (step / 600) % 2 == 0;
    if (action < (growing ? 5u : 2u)) {
      // AddChild makes duplicates, while ChildByName adds a child just when the name is missing.
      // Both kinds are needed, because a lookup has to give the first of several equal names.
      if (rng() % 3 == 0)
        node->AddChild(std::make_unique<TDataNode>(name()));
      else
        node->ChildByName(name());
    } else if (node->Count() > 0 && action < 8) {
      TDataNode* child = node->Items(static_cast<int32_t>(rng() % node->Count()));
      // A move takes out this very child, whereas DeleteNode goes by name and removes the first
      // sibling so called, which may be an earlier duplicate. The next duplicate must then be
      // found in its place.
      if (action == 7)
        child->SetParent(other);
      else
        node->DeleteNode(child->Name());
    } else if (other->Count() > 0) {
      other->Items(0)->SetParent(node);
    }
    for (int k = 0; k < 60; ++k) {
      const std::string key = "k" + std::to_string(k);
      // The walk stops at the first match and leaves null when there is none, so names that are
      // gone are checked as well.
      const TDataNode* expected = nullptr;
      for (int32_t i = 0; i < node->Count() && expected == nullptr; ++i)
        if (node->Items(i)->Name() == key) expected = node->Items(i);
      ASSERT_EQ(node->FindNode(key), expected) << "step " << step << ", " << key;
    }
  }
}

// ---------------------------------------------------------------------------
// Tab-block text

TEST(DataNodeTabText, WritesBlockLinesUnderTheirPrefix) {
  // A line starting with an opening bracket sets a prefix, which replaces the previous one and is
  // put before the following names as it stands: "pre" and "fix" make "prefix". A closing bracket
  // clears it. The first tab ends the name and later tabs belong to the value; lines without a tab
  // are skipped. A backslash and n in the value become a line break, and a backslash before that
  // pair stays.
  const struct {
    std::string_view text;
    std::string_view expectedTree;
  } cases[] = {
      {"<Settings\\default\\Ext\\\nHTML\thtm;html;shtml\n>",
       "<Settings>\r\n<default>\r\n<Ext>\r\n<HTML>htm;html;shtml</HTML>\r\n"
       "</Ext>\r\n</default>\r\n</Settings>\r\n"},
      {"bare\t1", "<bare>1</bare>\r\n"},
      {"<s\\\r\nno tab here\r\n\r\nReport\t\r\n>\r\nafter\t2",
       "<s>\r\n<Report>\r\n</Report>\r\n</s>\r\n<after>2</after>\r\n"},
      {"<s\\\rv\ta\\nb\\\\nc\td\r", "<s>\r\n<v>a%0D%0Ab%5C%0D%0Ac%09d</v>\r\n</s>\r\n"},
      {"<pre\nfix\tx", "<prefix>x</prefix>\r\n"},
      {"<a\\\n<b\\\nc\t1", "<b>\r\n<c>1</c>\r\n</b>\r\n"},
      {"<x\\\n\tv", "<x>v</x>\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
    TDataNode root("Root");
    root.ImportTabText(c.text);
    EXPECT_EQ(root.Text(), c.expectedTree);
  }
}

TEST(DataNodeTabText, MergesIntoTheTree) {
  TDataNode root("Root");
  root.WriteValue("s\\keep", "k");
  root.WriteValue("s\\v", "old");
  // "keep" is not in the block and stays. "w" has a tab but nothing behind it, so it is created
  // with an empty value.
  root.ImportTabText("<s\\\nv\tnew\nw\t\n>");
  EXPECT_EQ(root.Text(), "<s>\r\n<keep>k</keep>\r\n<v>new</v>\r\n<w>\r\n</w>\r\n</s>\r\n");
}

// ---------------------------------------------------------------------------
// Files

class DataNodeFile : public ::testing::Test {
 protected:
  TestFolder temp_;

  void SetUp() override { folder_ = temp_.Path(); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
};

TEST_F(DataNodeFile, SavesTheTaggedTextAndLoadsItBack) {
  TDataNode root("Root");
  root.WriteValue("Settings\\current\\Ext\\HTML", "htm;html");
  // Slashes, dots and Japanese characters are ordinary in a name; the backslash alone separates
  // the two names here.
  root.WriteValue("Records\\site/日本.html", "a b\r\n\x01%");
  root.SaveToFile(Path("tarvel.lst"));
  EXPECT_EQ(ReadFileBytes(Path("tarvel.lst")), root.Text());

  TDataNode loaded("Root");
  // Set before loading, to show that LoadFromFile merges into the tree and does not clear it.
  loaded.WriteValue("Records\\kept", "1");
  loaded.LoadFromFile(Path("tarvel.lst"));
  EXPECT_EQ(loaded.ReadValue("Records\\site/日本.html"), "a b\r\n\x01%");
  EXPECT_EQ(loaded.ReadValue("Records\\kept"), "1");
  EXPECT_EQ(loaded.ReadValue("Settings\\current\\Ext\\HTML"), "htm;html");

  TDataNode("Root").SaveToFile(Path("empty"));
  EXPECT_EQ(ReadFileBytes(Path("empty")), "");
}

TEST_F(DataNodeFile, LoadMakesEveryLineBreakCrLf) {
  WriteFileBytes(Path("lf"), "<a>x\ny\rz\r\nw</a>\n<b>\n<c>1</c>\n</b>\nstray");
  TDataNode root("Root");
  root.LoadFromFile(Path("lf"));
  EXPECT_EQ(root.ReadValue("a"), "x\r\ny\r\nz\r\nw");
  EXPECT_EQ(root.ReadValue("b\\c"), "1");
  // The file ends without a line break, yet the loaded text has one after its last line.
  EXPECT_EQ(root.Value, "stray\r\n");
}

TEST_F(DataNodeFile, FailuresPropagate) {
  TDataNode root("Root");
  try {
    root.LoadFromFile(Path("missing.lst"));
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorNumber, ENOENT);
  }
  // SaveToFile does not create a missing folder.
  EXPECT_THROW(root.SaveToFile(Path("no-folder/tarvel.lst")), EInOutError);
}

// ---------------------------------------------------------------------------
// Damaged and hostile input: nothing may crash, recurse per level or take
// more than linear time. Inputs are seeded so that a failure reproduces.

const std::vector<std::string> kFragments = {
    "<a>",    "</a>", "<b>", "</b>", "<",    ">",  "</",
    "</zzz>", "<>",   "</>", "%",    "%4",   "%G", "%41",
    "%0D%0A", "x",    "y z", " ",    "\r\n", "\t", std::string(1, '\0'),
    "日本",   "\xff", "\\",  "&",
};

std::string RandomTaggedText(std::mt19937& rng) { return RandomPieces(rng, kFragments, 40); }

std::string MutatedTaggedText(std::mt19937& rng) {
  static const std::string kRecord =
      "<Settings>\r\n<default>\r\n<Ext>\r\n<HTML>htm;html</HTML>\r\n</Ext>\r\n"
      "<Name>a%20b%0D%0A</Name>\r\n</default>\r\n</Settings>\r\n<Records>v<f>1</f>\r\n</"
      "Records>\r\n";
  std::string text = kRecord;
  // One to six edits. The loop also stops on an empty text, where the remainder by its size would
  // divide by zero.
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int e = 0; e < edits && !text.empty(); ++e) {
    const size_t at = rng() % text.size();
    switch (rng() % 3) {
      // Takes out one to eight bytes; erase stops at the end of the string when fewer are left.
      case 0: text.erase(at, 1 + rng() % 8); break;
      case 1: text.insert(at, kFragments[rng() % kFragments.size()]); break;
      default: text[at] = static_cast<char>(rng() % 256); break;
    }
  }
  return text;
}

TEST(DataNodeRobustness, RandomAndMutatedTextReadsBackTheSame) {
  std::mt19937 rng(20261215);
  for (int i = 0; i < 4000; ++i) {
    const std::string text = i % 2 == 0 ? RandomTaggedText(rng) : MutatedTaggedText(rng);
    SCOPED_TRACE(::testing::Message() << "input #" << i << " \"" << text << "\"");
    TDataNode root("Root");
    // Read below a child now and then, so that extra end tags climb out.
    TDataNode* into = rng() % 4 == 0 ? root.ChildByName("host") : &root;
    ASSERT_NO_THROW(into->SetText(text));
    const std::string written = root.Text();
    // The first read may drop damaged parts, so the input itself is no yardstick. What was written
    // from the resulting tree has to read back to exactly the same text.
    ASSERT_EQ(Reread(written), written);
    root.SetText(written);  // merging the tree's own text changes nothing
    ASSERT_EQ(root.Text(), written);
  }
}

TEST(DataNodeRobustness, MegabytesInOneLine) {
  const size_t size = 2 << 20;
  const std::string inputs[] = {
      std::string(size, 'x'),
      std::string(size, '<'),
      std::string(size, '>'),
      std::string(size, '%'),
  };
  for (const std::string& text : inputs) {
    SCOPED_TRACE(text.substr(0, 4));
    TDataNode root("Root");
    root.SetText(text);
    // Opening brackets alone form one unclosed tag and so one child. The other three inputs are
    // plain text and give no child.
    EXPECT_LE(root.Count(), 1);
    EXPECT_EQ(Reread(root.Text()), root.Text());
  }
  TDataNode root("Root");
  std::string endTags;
  while (endTags.size() < size) endTags += "</a>";
  // The end tags in front find the root without a parent and are ignored, and so are those behind
  // once the first has closed a.
  root.SetText(endTags + "<a>1</a>" + endTags);
  EXPECT_EQ(root.Text(), "<a>1</a>\r\n");
  root.SetText(std::string(size, 'x'));
  EXPECT_EQ(root.Value, std::string(size, 'x'));
}

// A file of "<a>" only nests one level per tag, hundreds of thousands deep.
TEST(DataNodeRobustness, DeepNestingNeverRecurses) {
  std::string text;
  while (text.size() < (2 << 20)) text += "<a>";
  // Three bytes per tag: the loop ends at 2097153 bytes, which makes 699051 levels.
  const size_t depth = text.size() / 3;
  TDataNode root("Root");
  root.SetText(text + "v");
  TDataNode* deepest = &root;
  size_t levels = 0;
  for (; deepest->Count() > 0; ++levels) {
    ASSERT_EQ(deepest->Count(), 1);
    deepest = deepest->Items(0);
  }
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(deepest->Value, "v");
  // One letter for each level and a backslash between neighbours: three levels would give "a\a\a",
  // 5 characters.
  EXPECT_EQ(deepest->GetPath().size(), 2 * depth - 1);

  const std::string written = root.Text();
  // A level takes 3 bytes for the start tag, 4 for the end tag and 2 for each of two line breaks,
  // 11 in all. The innermost has the one-byte "v" in place of its first line break, which saves
  // one byte.
  EXPECT_EQ(written.size(), 11 * depth - 1);  // the innermost has a value, no line break
  root.CopyNode("a", "b");
  const TDataNode* copy = root.FindNode("b");
  // Counting starts at 1 because b itself stands for the topmost a.
  for (levels = 1; copy->Count() > 0; ++levels) copy = copy->Items(0);
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(copy->Value, "v");
  // Freeing a subtree this deep must not recurse per level either, or the stack would run out.
  root.DeleteNode("a");
  EXPECT_EQ(root.Count(), 1);
}

// Check records keep one child per file of the site under one node.
TEST(DataNodeRobustness, TensOfThousandsOfSiblings) {
  const int count = 50000;
  std::string text = "<Records>";
  for (int i = 0; i < count; ++i) {
    const std::string name = "site/page" + std::to_string(i) + ".html";
    text += "<" + name + ">" + std::to_string(i) + "</" + name + ">\r\n";
  }
  text += "</Records>";
  TDataNode root("Root");
  root.SetText(text);
  // Each of the 50000 names is looked up among its siblings again. Walking the list for every one
  // would cost about 1.25 billion comparisons, so this leans on the name index.
  root.SetText(text);  // every name found again: still one child each
  const TDataNode* records = root.FindNode("Records");
  ASSERT_EQ(records->Count(), count);
  EXPECT_EQ(records->Items(0)->Name(), "site/page0.html");
  EXPECT_EQ(records->Items(count - 1)->Name(), "site/page49999.html");
  EXPECT_EQ(root.ReadInteger("Records\\site/page31337.html"), 31337);
  EXPECT_EQ(Reread(root.Text()), root.Text());
}

// Nodes share one pool across threads: two threads build, free and build
// again trees that span several of its blocks, each finding its own values.
// A thread hands back the slots it took and did not use when it ends; they
// and the nodes of a tree made on an ended thread serve again.
TEST(DataNodeRobustness, TreesBuiltAndFreedOnTwoThreadsAtOnce) {
  // The flag is passed in so that each thread writes its own, and the first is read after join();
  // a shared one would be a data race.
  const auto build = [](int seed, bool& intact) {
    for (int round = 0; round < 3; ++round) {
      TDataNode root("Root");
      // Spreads 30000 values over 100 parents with 300 children each. The seeds keep the two
      // threads' values apart, 1 to 30000 against 1000000 to 1029999, so a node shared by mistake
      // shows as a wrong value.
      for (int i = 0; i < 30000; ++i)
        root.WriteValue("n" + std::to_string(i % 100) + "\\m" + std::to_string(i),
                        std::to_string(seed + i));
      // Steps of 997 sample 31 values, each under a different parent.
      for (int i = 0; i < 30000; i += 997) {
        const std::string path = "n" + std::to_string(i % 100) + "\\m" + std::to_string(i);
        intact = intact && root.ReadValue(path) == std::to_string(seed + i);
      }
      // Frees n7 with its 300 children while the other thread may be building; 99 parents remain,
      // and the root's end frees those.
      root.DeleteNode("n7");
      intact = intact && root.Count() == 99;
    }
  };
  bool firstIntact = true;
  bool secondIntact = true;
  std::thread first(build, 1, std::ref(firstIntact));
  build(1000000, secondIntact);
  first.join();
  EXPECT_TRUE(firstIntact);
  EXPECT_TRUE(secondIntact);

  auto made = std::make_unique<TDataNode>("Root");
  // The children are made on a thread that has ended when join() returns, then read and freed on
  // this one.
  std::thread([&made] { made->SetText("<a>1</a><b><c>2</c></b>"); }).join();
  EXPECT_EQ(made->ReadValue("b\\c"), "2");
  made.reset();
  bool againIntact = true;
  build(2000000, againIntact);
  EXPECT_TRUE(againIntact);
}

}  // namespace
}  // namespace tarvel
