// The names of the temporary files a save writes before renaming them over
// the file: "." + the file's name (shortened to fit) + ".tarvel-" + the
// writer's process id + "-" + a count, always within the 255 bytes a name
// may have. A save killed half-way leaves one behind; the pattern lets the
// folder listing leave them out and a later run remove them.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// The temporary name beside `baseName` (a name without folder) for the
// writer `pid`, numbered `count`.
std::string TemporaryName(std::string_view baseName, long pid, unsigned count);
// Whether `name` (without folder) has the pattern of a temporary name.
bool IsTemporaryName(std::string_view name);
// Removes the stale temporaries in `folder` ("" for the current one): those
// whose writer process is gone, or that are older than a day. With a
// `baseName`, only the temporaries of that file. Anything else, and a
// temporary that cannot be removed, is left alone.
void RemoveStaleTemporaries(const std::string& folder, std::string_view baseName = {});

}  // namespace tarvel
