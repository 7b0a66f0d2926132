// The rules of the strict check that no element table holds: references to
// entities and characters, the characters of the document character set,
// comment declarations, and ids that differ in letter case only, which the
// SGML declaration of HTML folds together. Each reads the parse as it is;
// none changes it.
#pragma once

#include "defs/DataNode.h"
#include "parse/HErrors.h"
#include "parse/HTMLParser.h"

namespace tarvel {

// `checker` is the node Checker of the definitions, whose entity\HTML and
// entity\XHTML name the general entities of each kind of page. `keepAlive`,
// when set, runs once per node.
void CheckStrictSyntax(const THParser& parse, THErrors& errors, const TDataNode& checker,
                       const YieldHook& keepAlive);

}  // namespace tarvel
