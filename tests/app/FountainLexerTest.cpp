// The HTML lexer in a QScintilla editor: the styles it gives, and that an
// edit restyles a few rows while the page stays coloured as if it had just
// been opened.
#include "app/FountainLexer.h"
#include "app/Fonts.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tarvel {
namespace {

// An editor as the source tabs make it: UTF-8, CR LF, with the lexer.
std::unique_ptr<QsciScintilla> NewEditor(const std::string& text) {
  auto editor = std::make_unique<QsciScintilla>();
  editor->setUtf8(true);
  editor->setEolMode(QsciScintilla::EolWindows);
  editor->setLexer(new TFountainLexer(editor.get()));
  editor->setText(QString::fromStdString(text));
  return editor;
}

TFountainLexer& LexerOf(QsciScintilla& editor) {
  return *static_cast<TFountainLexer*>(editor.lexer());
}

// Styles the text after the editor's end of styling, as painting the end
// of the page does.
void StyleAll(QsciScintilla& editor) {
  const long styled = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
  editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(styled), -1L);
}

int StyleAt(const QsciScintilla& editor, long position) {
  return static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                               static_cast<unsigned long>(position)));
}

std::vector<int> Styles(const QsciScintilla& editor) {
  std::vector<int> styles;
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  for (long i = 0; i < length; ++i) styles.push_back(StyleAt(editor, i));
  return styles;
}

constexpr int StyleOf(THTMLColorItem item) { return item + 1; }

// A page of `rows` rows: tags with attributes, text, an entity and a
// comment over two rows now and then.
std::string Page(int rows) {
  std::string page;
  for (int i = 0; i < rows; ++i) {
    if (i % 10 == 5)
      page += "<!-- note\r\n";
    else if (i % 10 == 6)
      page += "end -->\r\n";
    else
      page += "<p class=\"c" + std::to_string(i) + "\">text &amp; more</p>\r\n";
  }
  return page;
}

TEST(FountainLexer, StylesTheTagsOfAPage) {
  const std::string text = "<a href=\"x.html\">it's</a>\r\n<!-- <b> -->\r\n<!DOCTYPE html>";
  auto editor = NewEditor(text);
  StyleAll(*editor);
  struct At {
    std::string_view part;
    int style;
  };
  const At expected[] = {
      {"<a", StyleOf(ciTagColor)},
      {"a ", StyleOf(ciTagElement)},
      {"href", StyleOf(ciTagAttribute)},
      {"\"x.", StyleOf(ciTagAttributeValue)},
      {"it's", 0},
      {"/a>", StyleOf(ciTagElement)},
      {"<b>", StyleOf(ciBracket)},
      {"<!DOCTYPE", StyleOf(static_cast<THTMLColorItem>(ciBracket + 1))},
  };
  for (const At& at : expected) {
    const size_t position = text.find(at.part);
    ASSERT_NE(position, std::string::npos);
    EXPECT_EQ(StyleAt(*editor, static_cast<long>(position)), at.style) << at.part;
  }
  const TFountainLexer& lexer = LexerOf(*editor);
  EXPECT_EQ(lexer.color(StyleOf(ciTagElement)), QColor(0, 0, 255));
  EXPECT_EQ(lexer.color(StyleOf(ciTagAttribute)), QColor(0, 128, 128));
  EXPECT_EQ(lexer.color(StyleOf(ciTagAttributeValue)), QColor(128, 0, 128));
  EXPECT_EQ(lexer.color(StyleOf(ciBracket)), QColor(192, 192, 192));
  EXPECT_TRUE(lexer.font(StyleOf(static_cast<THTMLColorItem>(ciBracket + 1))).bold());
  EXPECT_FALSE(lexer.font(0).bold());
  EXPECT_EQ(lexer.font(0), EditorFont(13));
  EXPECT_TRUE(lexer.description(StyleOf(ciUrl) + 3).size() > 0);
  EXPECT_TRUE(lexer.description(StyleOf(ciBracket) + 3).isEmpty());
}

long Sci(const QsciScintilla& editor, unsigned int message, unsigned long style) {
  return editor.SendScintilla(message, style);
}

// The look of a style as the editor draws it.
std::vector<long> LookOf(const QsciScintilla& editor, int style) {
  const auto s = static_cast<unsigned long>(style);
  std::vector<long> look;
  for (const unsigned int message :
       {QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::SCI_STYLEGETBACK,
        QsciScintillaBase::SCI_STYLEGETBOLD, QsciScintillaBase::SCI_STYLEGETITALIC,
        QsciScintillaBase::SCI_STYLEGETUNDERLINE, QsciScintillaBase::SCI_STYLEGETSIZE,
        QsciScintillaBase::SCI_STYLEGETEOLFILLED})
    look.push_back(Sci(editor, message, s));
  char font[128] = {};
  editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, s, font);
  look.push_back(static_cast<long>(std::hash<std::string>{}(font)));
  return look;
}

// Checks the styles of `row`, from `rowStart` on: those of `unit` repeated,
// but in runs of one style number that end between characters and are
// under 30 bytes, or, `atWords`, that end only where a word starts after
// blanks. Gives the twin styles found.
std::vector<int> ExpectPieces(const std::vector<int>& styles, size_t rowStart,
                              const std::string& unit, const std::string& row, bool atWords) {
  std::vector<int> twins;
  size_t runStart = rowStart;
  for (size_t i = rowStart; i < styles.size(); ++i) {
    const int style = styles[i];
    const int base = style >= 64 ? style - 64 : style;
    EXPECT_EQ(base, styles[(i - rowStart) % unit.size()]) << i;
    const bool newBase = base != (styles[i - 1] >= 64 ? styles[i - 1] - 64 : styles[i - 1]);
    if (style != styles[runStart]) {
      const size_t at = i - rowStart;
      if (atWords && !newBase) {
        EXPECT_TRUE(row[at - 1] == ' ' && row[at] != ' ') << i;
      } else {
        EXPECT_FALSE((static_cast<unsigned char>(row[at]) & 0xC0) == 0x80) << i;
      }
      runStart = i;
    }
    if (!atWords) {
      EXPECT_LT(i - runStart, 29U) << i;
    }
    if (style >= 64 && std::find(twins.begin(), twins.end(), style) == twins.end())
      twins.push_back(style);
  }
  return twins;
}

// A row of several kilobytes is coloured as the same text in short rows,
// but each run of one style is cut into short pieces that alternate with a
// twin style of the same look; short rows keep the styles of the scheme
// only. Wrapping at words, the editor may break a row where a style
// changes, so the cuts move to where it breaks anyway.
TEST(FountainLexer, ALongRowAlternatesTwinStylesOfTheSameLook) {
  const std::string unit =
      "<p title=\"ひらがなの長い長い属性の値です\">日本語のテキスト and more text &amp; so on</p>";
  std::string longRow;
  while (longRow.size() < 8000) longRow += unit;
  auto editor = NewEditor(unit + "\r\n" + longRow);
  StyleAll(*editor);
  std::vector<int> styles = Styles(*editor);
  const size_t rowStart = unit.size() + 2;
  for (size_t i = 0; i < rowStart; ++i) EXPECT_LT(styles[i], 64) << i;
  const std::vector<int> twins = ExpectPieces(styles, rowStart, unit, longRow, false);
  EXPECT_EQ(twins, (std::vector<int>{StyleOf(ciTagAttributeValue) + 64, 64}));
  for (const int twin : twins) EXPECT_EQ(LookOf(*editor, twin), LookOf(*editor, twin - 64)) << twin;
  EXPECT_NE(LookOf(*editor, StyleOf(ciTagElement)), LookOf(*editor, 0));

  editor->SendScintilla(QsciScintillaBase::SCI_SETWRAPMODE,
                        static_cast<unsigned long>(QsciScintillaBase::SC_WRAP_WORD));
  LexerOf(*editor).WrapModeChanged();
  EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), 0);
  StyleAll(*editor);
  styles = Styles(*editor);
  EXPECT_EQ(ExpectPieces(styles, rowStart, unit, longRow, true), std::vector<int>{64});
  LexerOf(*editor).WrapModeChanged();  // the same mode: nothing to do
  EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED),
            static_cast<long>(styles.size()));
}

// Typing inside a row whose end state stays the same restyles that row and
// the one after it, however long the page.
TEST(FountainLexer, AKeystrokeRestylesAFewRows) {
  auto editor = NewEditor(Page(2000));
  StyleAll(*editor);
  const int64_t before = LexerOf(*editor).RowsStyled();
  EXPECT_GE(before, 2000);
  const long row = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1000);
  editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(row + 1),
                        "x");
  StyleAll(*editor);
  EXPECT_LE(LexerOf(*editor).RowsStyled() - before, 3);
  EXPECT_EQ(StyleAt(*editor, row + 1), StyleOf(ciTagElement));
}

struct Edit {
  int line;
  int column;
  int removed;
  const char* inserted;
};

// After every edit, incrementally restyled, the page has the styles of the
// same text styled afresh, and the edits that change no row's end state
// cost few rows.
TEST(FountainLexer, EditsLeaveTheStylesOfAFreshlyOpenedPage) {
  const Edit edits[] = {
      {3, 0, 0, "<!-- "},        // opens a comment over the rest of the page
      {3, 0, 5, ""},             // and closes it again
      {7, 3, 0, "\r\n"},         // splits a tag over two rows
      {7, 0, 0, "<a title=\""},  // opens a value that runs on
      {20, 0, 0, "\"\r\n"},      // which ends here
      {12, 4, 20, ""},           // deletes across a row's end
      {30, 0, 0, "x\r\ny\r\n"},  // adds rows of plain text
      {2, 2, 1, ""},             // one byte less inside a row
  };
  auto editor = NewEditor(Page(60));
  StyleAll(*editor);
  for (const Edit& edit : edits) {
    const long position =
        editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, edit.line) + edit.column;
    editor->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(position),
                          static_cast<long>(edit.removed));
    editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(position),
                          edit.inserted);
    StyleAll(*editor);
    auto fresh = NewEditor(editor->text().toStdString());
    StyleAll(*fresh);
    ASSERT_EQ(Styles(*editor), Styles(*fresh)) << edit.line << " " << edit.inserted;
  }
}

// Random edits of marks that open and close tags, values and comments.
// The same page as one row of some 60 kB.
std::string LongRowPage() {
  std::string page = Page(2000);
  std::erase(page, '\r');
  std::replace(page.begin(), page.end(), '\n', ' ');
  return page;
}

// A keystroke in a long row restyles the part of it around the edit, at
// once, before the editor asks; a second edit before any styling waits
// for it to ask.
TEST(FountainLexer, AKeystrokeInALongRowRestylesAFewKilobytes) {
  const std::string page = LongRowPage();
  ASSERT_GT(page.size(), 50000U);
  auto editor = NewEditor(page);
  StyleAll(*editor);
  const std::vector<int> fresh = Styles(*editor);
  for (const unsigned long at : {30000UL, 100UL, page.size() - 10}) {
    SCOPED_TRACE(at);
    QCoreApplication::processEvents();  // the command before has ended
    const int64_t before = LexerOf(*editor).BytesStyled();
    editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, "x");
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED),
              static_cast<long>(page.size() + 1));
    EXPECT_LT(LexerOf(*editor).BytesStyled() - before, 10000);
    editor->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, at, 1L);
    editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, "y");
    editor->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, at, 1L);
    EXPECT_LE(editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), static_cast<long>(at));
    StyleAll(*editor);
    EXPECT_EQ(Styles(*editor), fresh);
  }

  // A tag opened before kilobytes of text without a ">": the text after the
  // edit is inside the tag to the row's end, though its tokens end where
  // they did.
  std::string words;
  while (words.size() < 20000) words += "word &amp; ";
  editor = NewEditor(words);
  StyleAll(*editor);
  editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 10UL, "<a b ");
  StyleAll(*editor);
  auto afresh = NewEditor(editor->text().toStdString());
  StyleAll(*afresh);
  EXPECT_EQ(Styles(*editor), Styles(*afresh));
}

TEST(FountainLexer, RandomEditsLeaveTheStylesOfAFreshlyOpenedPage) {
  const char* pieces[] = {"<!--",
                          "-->",
                          "\"",
                          "'",
                          "\r\n",
                          "<a ",
                          ">",
                          "=",
                          "x",
                          "&amp;",
                          "</",
                          "<b c=d>\r\n<i>\r\n<u>\r\n",
                          "\"\r\n<b>\r\n\"",
                          "<!--\r\n<b>\r\n-->"};
  std::mt19937 rng(25);
  for (const std::string& page : {Page(40), LongRowPage()}) {
  auto editor = NewEditor(page);
  StyleAll(*editor);
  for (int i = 0; i < 300; ++i) {
    QCoreApplication::processEvents();  // each edit a command of its own
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto position = static_cast<unsigned long>(rng() % static_cast<unsigned long>(length));
    if (rng() % 3 == 0) {
      editor->SendScintilla(
          QsciScintillaBase::SCI_DELETERANGE, position,
          static_cast<long>(std::min<unsigned long>(rng() % 6, length - position)));
    } else {
      editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, position,
                            pieces[rng() % std::size(pieces)]);
    }
    StyleAll(*editor);
    auto fresh = NewEditor(editor->text().toStdString());
    StyleAll(*fresh);
    ASSERT_EQ(Styles(*editor), Styles(*fresh)) << i;
  }
  }
}

}  // namespace
}  // namespace tarvel
