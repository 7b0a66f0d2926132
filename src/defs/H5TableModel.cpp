#include "defs/H5TableModel.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "defs/H5Messages.h"
#include "parse/H5TreeBuilder.h"

namespace tarvel {
namespace {

// The standard's limits: a colspan or span of up to 1000, a rowspan of up to 65534.
constexpr int64_t kMaxColspan = 1000;
constexpr int64_t kMaxRowspan = 65534;

// The attribute as a span: `fallback` when absent, not a number, or zero
// where zero does not count (rowspan="0" reaches the end of the row group).
int64_t SpanOf(const THElement& element, std::string_view name, int64_t fallback, int64_t limit,
               bool zeroCounts) {
  const int32_t i = element.IndexOfAttribute(name);
  if (i < 0) return fallback;
  const std::string& text = element.AttributeValue(i);
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r' || *first == '\f'))
    ++first;
  if (first != last && *first == '+') ++first;
  int64_t value = 0;
  const auto [end, fault] = std::from_chars(first, last, value);
  if (fault == std::errc::result_out_of_range) return limit;
  if (fault != std::errc() || value < 0 || (value == 0 && !zeroCounts)) return fallback;
  return std::min(value, limit);
}

bool IsElement(const THElement* node, std::string_view name) {
  return node->Kind == nkElement && node->Name == name;
}

std::string Ordinals(int64_t first, int64_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "〜" + std::to_string(last);
}

class TTableModel {
 public:
  TTableModel(const THElement& table, THErrors& errors) : table_(table), errors_(errors) {}

  void Run() {
    std::vector<const THElement*> looseRows;
    for (const THElement* child : table_.Children) {
      if (child->Kind != nkElement) continue;
      if (child->Name == "tr") {
        looseRows.push_back(child);
        continue;
      }
      EndLooseRows(looseRows);
      if (child->Name == "colgroup") {
        AddColumnGroup(*child);
      } else if (child->Name == "thead" || child->Name == "tbody" || child->Name == "tfoot") {
        std::vector<const THElement*> rows;
        for (const THElement* row : child->Children)
          if (IsElement(row, "tr")) rows.push_back(row);
        RowGroup(rows);
      }
    }
    EndLooseRows(looseRows);
    ReportEmptyColumns();
  }

 private:
  // A cell reaching down into later rows of its group: its columns, and the
  // row before which it ends.
  struct TDown {
    int64_t endRow;
    int64_t x;
    int64_t width;
    bool operator>(const TDown& other) const { return endRow > other.endRow; }
  };

  void AddColumnGroup(const THElement& group) {
    bool hasCols = false;
    for (const THElement* col : group.Children)
      if (IsElement(col, "col")) {
        hasCols = true;
        width_ += SpanOf(*col, "span", 1, kMaxColspan, false);
      }
    if (!hasCols) width_ += SpanOf(group, "span", 1, kMaxColspan, false);
  }

  void EndLooseRows(std::vector<const THElement*>& rows) {
    if (rows.empty()) return;
    RowGroup(rows);
    rows.clear();
  }

  void RowGroup(const std::vector<const THElement*>& rows) {
    const int64_t start = height_;
    const int64_t end = start + static_cast<int64_t>(rows.size());
    reach_ = end;
    farthest_ = nullptr;
    int64_t y = start;
    for (const THElement* row : rows) {
      Expire(y);
      if (!ProcessRow(*row, y))
        Report(errors_, H5Msg::TableRowEmpty, {kHtml5Label, std::to_string(y - start + 1)},
               row->StartTagPos, row->StartTagLen, row);
      ++y;
    }
    // The rows that only rowspans made: no cell begins in them.
    if (farthest_ != nullptr)
      Report(errors_, H5Msg::TableRowEmpty, {kHtml5Label, Ordinals(end - start + 1, reach_ - start)},
             farthest_->StartTagPos, farthest_->StartTagLen, farthest_);
    height_ = reach_;
    covered_.clear();
    down_ = {};
  }

  // Lays out the row's cells; false when none begins in it.
  bool ProcessRow(const THElement& row, int64_t y) {
    int64_t x = 0;
    bool any = false;
    for (const THElement* cell : row.Children) {
      if (!IsElement(cell, "td") && !IsElement(cell, "th")) continue;
      any = true;
      x = FirstFree(x);
      const int64_t colspan = SpanOf(*cell, "colspan", 1, kMaxColspan, false);
      const int64_t rowspan = SpanOf(*cell, "rowspan", 1, kMaxRowspan, true);
      anchors_.push_back(x);
      width_ = std::max(width_, x + colspan);
      if (Overlaps(x, colspan)) {
        Report(errors_, H5Msg::TableCellsOverlap, {kHtml5Label, cell->Name}, cell->StartTagPos,
               cell->StartTagLen, cell);
      } else if (rowspan != 1) {
        // rowspan="0" reaches the group's end: it never expires inside it.
        Cover(x, colspan);
        down_.push({rowspan == 0 ? std::numeric_limits<int64_t>::max() : y + rowspan, x, colspan});
        if (rowspan > 1 && y + rowspan > reach_) {
          reach_ = y + rowspan;
          farthest_ = cell;
        }
      }
      x += colspan;
    }
    return any;
  }

  // The first column from `x` on that no cell from a row above covers.
  int64_t FirstFree(int64_t x) const {
    auto next = covered_.upper_bound(x);
    if (next == covered_.begin()) return x;
    --next;
    return next->second > x ? next->second : x;
  }

  bool Overlaps(int64_t x, int64_t width) const {
    const auto next = covered_.lower_bound(x);
    return next != covered_.end() && next->first < x + width;
  }

  // Adds [x, x + width) to the covered runs, joining the runs it touches.
  void Cover(int64_t x, int64_t width) {
    int64_t start = x;
    int64_t end = x + width;
    auto next = covered_.lower_bound(x);
    if (next != covered_.begin()) {
      auto before = std::prev(next);
      if (before->second == start) {
        start = before->first;
        covered_.erase(before);
      }
    }
    if (next != covered_.end() && next->first == end) {
      end = next->second;
      covered_.erase(next);
    }
    covered_[start] = end;
  }

  // Takes off the cells that end before row `y`.
  void Expire(int64_t y) {
    while (!down_.empty() && down_.top().endRow <= y) {
      const TDown cell = down_.top();
      down_.pop();
      auto run = std::prev(covered_.upper_bound(cell.x));
      const int64_t runStart = run->first;
      const int64_t runEnd = run->second;
      covered_.erase(run);
      if (runStart < cell.x) covered_[runStart] = cell.x;
      if (cell.x + cell.width < runEnd) covered_[cell.x + cell.width] = runEnd;
    }
  }

  void ReportEmptyColumns() {
    std::sort(anchors_.begin(), anchors_.end());
    anchors_.erase(std::unique(anchors_.begin(), anchors_.end()), anchors_.end());
    int64_t expected = 0;
    anchors_.push_back(width_);
    for (int64_t anchor : anchors_) {
      if (anchor > expected)
        Report(errors_, H5Msg::TableColumnEmpty, {kHtml5Label, Ordinals(expected + 1, anchor)},
               table_.StartTagPos, table_.StartTagLen, &table_);
      expected = anchor + 1;
    }
  }

  const THElement& table_;
  THErrors& errors_;
  int64_t width_ = 0;   // columns so far
  int64_t height_ = 0;  // rows so far, those that rowspans reach included
  int64_t reach_ = 0;   // the row group's end, as far as its rowspans reach
  const THElement* farthest_ = nullptr;  // the cell reaching past the group's rows, lowest
  std::vector<int64_t> anchors_;  // the column of every cell, where it begins
  std::map<int64_t, int64_t> covered_;  // runs of columns covered from above: start, end
  std::priority_queue<TDown, std::vector<TDown>, std::greater<>> down_;
};

}  // namespace

void CheckTableModel(const THElement& table, THErrors& errors) { TTableModel(table, errors).Run(); }

}  // namespace tarvel
