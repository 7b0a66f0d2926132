#include "defs/H5TableModel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "CheckerTestSupport.h"
#include "files/PageCheck.h"

namespace tarvel {
namespace {

std::string Page(const std::string& body) {
  return "<!DOCTYPE html><html lang=ja><head><title>t</title></head><body>" + body + "</body></html>";
}

// The messages of a page, counted by key, and the text of the first of each.
struct Found {
  std::map<std::string, int> counts;
  std::map<std::string, std::string> first;
};

Found TableMessages(const std::string& body) {
  const THPageCheck check = CheckPageText(std::make_shared<const std::string>(Page(body)), CheckerDataTree());
  Found found;
  const THErrors& errors = *check.Errors;
  for (int32_t i = 0; i < errors.Count(); ++i) {
    const std::string key(errors.Defs(i).key);
    if (found.counts[key]++ == 0) found.first[key] = errors.Messages(i);
  }
  return found;
}

TEST(H5TableModelTest, ColumnsAndRowsWithoutACellAreNamedByTheirNumbers) {
  const Found found = TableMessages(
      "<table><colgroup><col span=2><col></colgroup><tr><td>a</table>"
      "<table><tbody><tr><td>a<tr><tr><td>b</tbody></table>"
      "<table><tbody><tr><td rowspan=4>a</tbody></table>");
  EXPECT_EQ(found.counts.at("table-column-empty"), 1);
  EXPECT_EQ(found.first.at("table-column-empty"), "HTML5 : 表の2〜3列目から始まるセルがありません");
  EXPECT_EQ(found.counts.at("table-row-empty"), 2);
  EXPECT_EQ(found.first.at("table-row-empty"), "HTML5 : 表の行グループの2行目から始まるセルがありません");
}

TEST(H5TableModelTest, CellsThatRowspansCoverAreSkippedAndOverlapsFound) {
  // The second row's cell starts after the covered first column; the third
  // row's colspan reaches into the column the second row's rowspan covers.
  const Found skipped = TableMessages(
      "<table><tr><td rowspan=3>a<td>b<td>c<tr><td>d<td rowspan=2>e<tr><td>f</table>");
  EXPECT_TRUE(skipped.counts.empty());
  const Found overlap = TableMessages(
      "<table><tr><td rowspan=3>a<td>b<td>c<tr><td>d<td rowspan=2>e<tr><td colspan=2>f</table>");
  EXPECT_EQ(overlap.counts.at("table-cells-overlap"), 1);
  EXPECT_EQ(overlap.counts.size(), 1u);
}

TEST(H5TableModelTest, SpansOutOfRangeAreReadAsTheStandardClampsThem) {
  // colspan=0 is one column, rowspan=0 reaches the group's end; spans past
  // the limits are clamped, not read as a huge table.
  EXPECT_TRUE(TableMessages("<table><tr><td colspan=0>a<td rowspan=0>b<tr><td>c<td>d</table>").counts.empty());
  const Found clamped = TableMessages("<table><tr><td colspan=99999999999 rowspan=99999999999>a</table>");
  EXPECT_EQ(clamped.first.at("table-column-empty"), "HTML5 : 表の2〜1000列目から始まるセルがありません");
  EXPECT_EQ(clamped.first.at("table-row-empty"), "HTML5 : 表の行グループの2〜65534行目から始まるセルがありません");
}

// Large tables whose spans would make a slot grid of billions: the model
// keeps runs of columns, so these check as fast as their text is read.
TEST(H5TableModelTest, LargeTablesAndWideSpansAreCheckedWithoutAGrid) {
  // 100,000 cells under one that spans their 1000 columns.
  std::string full = "<table><tr><td colspan=1000>x";
  for (int row = 0; row < 100; ++row) {
    full += "<tr>";
    for (int cell = 0; cell < 1000; ++cell) full += "<td>x";
  }
  EXPECT_TRUE(TableMessages(full + "</table>").counts.empty());
  // Cells of 1000 columns each, a million columns a row: 999 of each
  // thousand have no cell beginning in them, one message for each run.
  std::string wide = "<table>";
  for (int row = 0; row < 10; ++row) {
    wide += "<tr>";
    for (int cell = 0; cell < 100; ++cell) wide += "<td colspan=1000>x";
  }
  const Found gaps = TableMessages(wide + "</table>");
  EXPECT_EQ(gaps.counts.at("table-column-empty"), 100);
  EXPECT_EQ(gaps.first.at("table-column-empty"), "HTML5 : 表の2〜1000列目から始まるセルがありません");
  // A first row of cells reaching down the whole table, then rows of one
  // cell each, which must skip all the covered columns.
  std::string tall = "<table><tr>";
  for (int cell = 0; cell < 20000; ++cell) tall += "<td rowspan=20001>x";
  for (int row = 0; row < 20000; ++row) tall += "<tr><td>y";
  EXPECT_TRUE(TableMessages(tall + "</table>").counts.empty());
}

}  // namespace
}  // namespace tarvel
