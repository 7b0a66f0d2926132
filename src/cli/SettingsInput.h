// The text of the settings file that tarvel-check is given: a regular file,
// or a pipe (a FIFO, or what `--settings <(...)` names), which can be read
// only once and so is read whole.
#pragma once

#include <string>

namespace tarvel {

// How long a pipe may stay silent before its reading is given up, so that a
// FIFO that no one writes to never holds the run.
inline constexpr int kPipeWaitSeconds = 10;

// Reads the settings at `path` into `text`. False, with `reason` saying why
// in words, when the path is missing, cannot be read, is no regular file
// or pipe (a folder, a device, a socket), or is a pipe silent for
// kPipeWaitSeconds.
bool ReadSettingsText(const std::string& path, std::string& text, std::string& reason);

}  // namespace tarvel
