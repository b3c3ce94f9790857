/*
 * Helpers over pugixml that parse a part into a document and match elements and attributes by the
 * part of their name after the last colon. parse_xml turns a parse failure into an InputError
 * whose line is counted from the parser's byte offset. child_named, children_named and find_named
 * share after_prefix for the comparison and look only at element nodes, so text and comments
 * between elements are skipped. namespace_of walks up from a node to the nearest declaration of
 * its prefix.
 */
#include "formats/xml_part.h"

#include <cstring>

#include "formats/dataset.h"

namespace formats {

namespace {

// The last colon counts, so "a:b:c" gives "c"; a name without a colon is returned as it is.
const char* after_prefix(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

}  // namespace

void parse_xml(pugi::xml_document& document, const std::string& text, const std::string& where) {
    const pugi::xml_parse_result result = document.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (result) return;
    int line = 1;
    const std::size_t end =
        std::min<std::size_t>(static_cast<std::size_t>(result.offset), text.size());
    for (std::size_t i = 0; i < end; ++i)
        line += text[i] == '\n';
    throw InputError(where + ":" + std::to_string(line) + ": not well-formed XML (" +
                     result.description() + ")");
}

std::string local_name(const pugi::xml_node& node) {
    return after_prefix(node.name());
}

pugi::xml_node child_named(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(after_prefix(c.name()), local) == 0)
            return c;
    return {};
}

std::vector<pugi::xml_node> children_named(const pugi::xml_node& parent, const char* local) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(after_prefix(c.name()), local) == 0)
            found.push_back(c);
    return found;
}

// Preorder walk without recursion: descend to the first child when there is one, otherwise climb
// until a node has a next sibling. The climb stops at `root`, so the search never leaves its
// subtree. `root` itself is never compared.
pugi::xml_node find_named(const pugi::xml_node& root, const char* local) {
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_element && std::strcmp(after_prefix(node.name()), local) == 0)
            return node;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling() && node != root)
            node = node.parent();
        // Reaching `root` or a null parent means the whole subtree has been visited.
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return {};
}

std::string namespace_of(const pugi::xml_node& node) {
    const std::string name = node.name();
    // "w:t" looks for "xmlns:w", an unprefixed name looks for "xmlns". The node itself is searched
    // first, then its ancestors, so the nearest declaration wins, and "" comes back when there is
    // none.
    const std::size_t colon = name.find(':');
    const std::string wanted =
        colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    for (pugi::xml_node n = node; n; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(wanted.c_str())) return a.value();
    return "";
}

std::string attribute(const pugi::xml_node& node, const char* local) {
    // An exact name is tried first, so a prefixed name such as "r:id" passed in still matches.
    // Otherwise the first attribute, in attribute order, whose local part matches is used.
    if (const pugi::xml_attribute a = node.attribute(local)) return a.value();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(after_prefix(a.name()), local) == 0) return a.value();
    return "";
}

}  // namespace formats
