// Finding nodes by a path of names or breadth-first, with content errors for missing names.
#include "engine/studio/NodeSearch.h"

#include <deque>
#include <string>

#include "engine/base/ContentError.h"

namespace engine {

namespace {

// Names a node for a message: its name in quotes, or a bracketed phrase without quotes when the
// name is empty. The node must not be null, which is why the searches below test the root before
// they can report anything.
std::string label(const Node* node) {
    return node->name().empty() ? std::string("(unnamed node)") : "\"" + node->name() + "\"";
}

}  // namespace

Node* findChild(Node* root, std::string_view path, IfMissing ifMissing) {
    if (!root)
        return nullptr;
    Node* node = root;
    std::size_t start = 0;
    // Takes one name per turn. For "a/b" the first turn looks up "a" and sets start to 2, the
    // second looks up "b" and sets it to 4, past the end. An empty path skips the loop and answers
    // the root.
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        std::string_view name = path.substr(start, slash - start);
        Node* next = node->childByName(name);
        if (!next) {
            if (ifMissing == IfMissing::Report)
                reportContentError("child", "\"" + std::string(path) + "\" below " + label(root) +
                                                ": no child \"" + std::string(name) + "\" in " +
                                                label(node));
            return nullptr;
        }
        node = next;
        start = slash + 1;
    }
    return node;
}

Node* findNodeByName(Node* root, std::string_view name, IfMissing ifMissing) {
    if (!root)
        return nullptr;
    // Starting with the children keeps the root itself out of the comparison. Children join the
    // back of the queue, so a whole level is compared before the next one.
    std::deque<Node*> queue(root->children().begin(), root->children().end());
    while (!queue.empty()) {
        Node* node = queue.front();
        queue.pop_front();
        if (node->name() == name)
            return node;
        queue.insert(queue.end(), node->children().begin(), node->children().end());
    }
    if (ifMissing == IfMissing::Report)
        reportContentError("child",
                           "no node \"" + std::string(name) + "\" anywhere below " + label(root));
    return nullptr;
}

namespace detail {

// Called by findChildAs once a node was found, so the root is known to be non-null here.
void reportWrongClass(Node* root, std::string_view path) {
    reportContentError("child", "\"" + std::string(path) + "\" below " + label(root) +
                                    " is not the kind of node asked for");
}

}  // namespace detail

}  // namespace engine
