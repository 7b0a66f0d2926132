// The program's icons, drawn as SVG and built in as resources.
#pragma once

#include <QIcon>
#include <cstdint>

namespace tarvel {

// A list row's icon (TRowIcon: kinds, levels, no message, being checked)
// with its state icon (TStateIcon: editor marks, restored) beside it; the
// state side stays blank for siNone.
QIcon RowIcon(int32_t icon, int32_t stateIcon);
// The program's own icon.
QIcon ProgramIcon();

}  // namespace tarvel
