#include "logic/exchange/XmlPath.h"

#include <string_view>
#include <vector>

namespace {

constexpr int kMaxDepth = 2000;

bool matches(const XmlNode& node, const QString& lastStep, const QString& path)
{
    return node.isElement() && node.nodeName() == lastStep && XmlNodePath(node) == path;
}

}  // namespace

QString XmlNodePath(const XmlNode& node)
{
    if (node.isNull())
        return {};
    QString result = node.nodeName();
    XmlNode current = node;
    int level = 0;
    while (level < kMaxDepth) {
        const XmlNode parent = current.parent();
        if (parent.isNull() || parent.nodeName() == QLatin1String("#document"))
            break;
        result.prepend(parent.nodeName() + QLatin1Char('/'));
        current = parent;
        ++level;
    }
    return level >= kMaxDepth ? QString() : result;
}

bool XmlHasAttributes(const XmlNode& node)
{
    return !node.isNull() && node.isElement() && node.hasAttributes();
}

XmlNode FindXmlElementByPathFrom(const XmlNode& element, const QString& lastStep, const QString& path)
{
    // The elements of the subtree in document order, walked by the tree's links: a match's own
    // descendants come after it, so the first match is the one the search wants.
    for (XmlNode n = element; !n.isNull(); n = n.nextInOrder(element, n == element || n.isElement())) {
        if (matches(n, lastStep, path))
            return n;
    }
    return {};
}

namespace {

using PathSteps = std::vector<std::string_view>;

bool named(pugi::xml_node node, std::string_view name)
{
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

// The first element below `node`, in document order, reached through children named steps[i], steps[i + 1], ...
// Goes down only into children that follow the steps, by the tree's links rather than recursion.
pugi::xml_node findAlong(pugi::xml_node node, const PathSteps& steps, size_t i)
{
    size_t level = i;  // the step the current node is compared with
    for (pugi::xml_node n = node.first_child(); n;) {
        if (named(n, steps[level])) {
            if (level + 1 == steps.size())
                return n;
            if (const pugi::xml_node child = n.first_child()) {
                n = child;
                ++level;
                continue;
            }
        }
        while (!n.next_sibling()) {
            n = n.parent();
            if (n == node)
                return {};
            --level;
        }
        n = n.next_sibling();
    }
    return {};
}

}  // namespace

XmlNode FindXmlElementByPath(const XmlNode& start, const QString& path)
{
    // Only the branches whose names follow the rest of `path` below `start` can hold a match, so the
    // walk checks that `start` lies on the path and then goes down those branches alone (a card's rows
    // look up many short paths; walking the whole subtree each time made loading a collection slow).
    // Paths near the depth limit take the full walk.
    if (start.isNull() || !start.isElement() || path.count(QLatin1Char('/')) >= kMaxDepth - 1)
        return FindXmlElementByPathFrom(start, path.section(QLatin1Char('/'), -1), path);
    const QByteArray utf8 = path.toUtf8();
    PathSteps steps;
    for (std::string_view rest(utf8.constData(), size_t(utf8.size()));;) {
        const size_t slash = rest.find('/');
        steps.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    // The depth of `start` below the document: its path is the first `depth` steps.
    size_t depth = 0;
    for (pugi::xml_node n = start.raw(); n && n.type() != pugi::node_document; n = n.parent())
        ++depth;
    if (depth > steps.size())
        return {};
    size_t i = depth;
    for (pugi::xml_node n = start.raw(); i > 0; n = n.parent())
        if (!named(n, steps[--i]))
            return {};
    if (depth == steps.size())
        return start;
    return XmlNode(findAlong(start.raw(), steps, depth));
}
