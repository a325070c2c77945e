#pragma once
// Adjusting the names of database objects and files: brackets, owner
// prefixes, linked-table arrows and folders.

#include <string>
#include <string_view>

namespace holdara {

// "[" + name + "]" when the name holds a blank and does not start with "[".
std::string AddBrackets(std::string_view rObjName);
// Without its first and last characters when it starts with "[".
std::string StripBrackets(std::string_view rsObjName);
// The text after the first "."; written back into the argument as well.
std::string StripOwner(std::string& rsTblName);
// The text before "->" less the blank written before the arrow. Throws
// ErrorEjecucion 5 when the name starts with "->".
std::string StripConnect(std::string_view rsTblName);
// The folder of a file path, without the closing separator ("\" or "/");
// empty text when there is no separator. Never fails.
std::string StripFileName(std::string_view rsFileName);
// One dot at most: rnPart true gives the text after the dot (the whole name
// without one), false the text before it (ErrorEjecucion 5 without a dot).
// Two dots or more: StripOwner(rsName), which rewrites the argument.
std::string stSTF(std::string& rsName, bool rnPart);

}  // namespace holdara
