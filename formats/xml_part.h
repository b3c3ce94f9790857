// XML parts of ZIP archives (SBML, the OMEX manifest, SpreadsheetML), parsed with pugixml.
// Elements are matched by their local name ("enzymeml:data" is "data"), since writers choose
// their own prefixes; where the namespace matters it is looked up by prefix.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

namespace formats {

// Throws InputError "WHERE:LINE: not well-formed XML (REASON)". Whitespace-only text is kept
// where it is an element's only content (a spreadsheet cell holding one space).
void parse_xml(pugi::xml_document& document, const std::string& text, const std::string& where);

std::string local_name(const pugi::xml_node& node);
pugi::xml_node child_named(const pugi::xml_node& parent, const char* local);
std::vector<pugi::xml_node> children_named(const pugi::xml_node& parent, const char* local);
// The first element named `local` at any depth below `root`, in document order (a loop, not
// a recursion: a deep document cannot exhaust the stack).
pugi::xml_node find_named(const pugi::xml_node& root, const char* local);
// The namespace URI of the element's prefix (or of its default namespace).
std::string namespace_of(const pugi::xml_node& node);
// The attribute by its local name ("r:id" is found as "id"), "" when absent.
std::string attribute(const pugi::xml_node& node, const char* local);

}  // namespace formats
