/*
 * Writes an element's place in the tree as the names from the root down, joined by slashes, and
 * finds the first element in document order with a given place.
 */
#include "exchange/XmlPath.h"

namespace {

constexpr int kMaxDepth = 2000;

bool matches(const XmlNode& node, const QString& lastStep, const QString& path)
{
    // The name is compared first because building the path climbs through all ancestors.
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
    // A node with 2000 or more ancestors gets an empty path instead of a cut one.
    return level >= kMaxDepth ? QString() : result;
}

bool XmlHasAttributes(const XmlNode& node)
{
    return !node.isNull() && node.isElement() && node.hasAttributes();
}

XmlNode FindXmlElementByPathFrom(const XmlNode& element, const QString& lastStep, const QString& path)
{
    if (element.isNull())
        return {};
    if (matches(element, lastStep, path))
        return element;
    for (const XmlNode& child : element.childNodes()) {
        if (!child.isElement())
            continue;
        if (matches(child, lastStep, path))
            return child;
        // A child with neither children nor attributes has just been tested itself, so the search
        // does not descend into it.
        if (!child.childNodes().isEmpty() || XmlHasAttributes(child)) {
            const XmlNode found = FindXmlElementByPathFrom(child, lastStep, path);
            if (!found.isNull())
                return found;
        }
    }
    return {};
}

XmlNode FindXmlElementByPath(const XmlNode& start, const QString& path)
{
    // "a/b/c" gives "c" as the last step.
    const QString lastStep = path.section(QLatin1Char('/'), -1);
    return FindXmlElementByPathFrom(start, lastStep, path);
}
