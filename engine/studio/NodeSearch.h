// Finding named nodes in a tree made from scene files: by a path of names, or breadth-first.
//
// A name the content should have but lacks is a content error ("child"): one log line, and the
// caller gets null to skip its work. The quiet form is for code that only asks whether a node
// is there.
#pragma once

#include <string_view>

#include "engine/scene/Node.h"

namespace engine {

enum class IfMissing { Report, Quiet };

// The node at `path` below `root`: "a/b/c" is the child "a" of `root`, then its child "b", then
// that one's child "c". An empty path is `root` itself. Null when `root` is null or any name is
// missing (reported as a content error naming the path and the first missing name).
Node* findChild(Node* root, std::string_view path, IfMissing ifMissing = IfMissing::Report);

// The first node named `name` below `root` (not `root` itself), level by level, each level in
// draw order. Null, and a content error unless quiet, when there is none.
Node* findNodeByName(Node* root, std::string_view name, IfMissing ifMissing = IfMissing::Report);

// findChild that also checks the node's class: a node of another class counts as missing.
template <class T>
T* findChildAs(Node* root, std::string_view path, IfMissing ifMissing = IfMissing::Report);

namespace detail {
void reportWrongClass(Node* root, std::string_view path);
}  // namespace detail

template <class T>
T* findChildAs(Node* root, std::string_view path, IfMissing ifMissing) {
    Node* node = findChild(root, path, ifMissing);
    T* typed = dynamic_cast<T*>(node);
    if (node && !typed && ifMissing == IfMissing::Report)
        detail::reportWrongClass(root, path);
    return typed;
}

}  // namespace engine
