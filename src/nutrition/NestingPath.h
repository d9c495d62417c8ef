#pragma once
#include <QSet>

// The cards on the way from the top of one expansion of nested dishes down to the card being expanded.
// Every expansion (products, composition, costs) walks nested dishes through it, so a dish that holds
// itself, directly or through other dishes, ends the walk instead of running without end.
using NestingPath = QSet<long long>;

// True when `nested`, a nested-dish row of `parent`, may be expanded: not the parent itself (such a row
// is skipped) and not a card already on the path (a cycle, which goes to the action log).
bool MayExpandNested(long long nested, long long parent, const NestingPath& path);
