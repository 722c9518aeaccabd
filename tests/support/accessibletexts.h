#pragma once

// Every text a screen reader can reach below `root`: the name, description and value of each
// visible object in the accessibility tree, in tree order. Invisible objects and their subtrees
// are left out, as a reader skips them.
#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace accessibletexts_detail {
inline void collect(QAccessibleInterface *node, QStringList &texts, int depth) {
  if (!node || !node->isValid() || depth > 64) return;
  if (node->state().invisible) return;
  for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
    const QString text = node->text(kind).trimmed();
    if (!text.isEmpty()) texts << text;
  }
  for (int i = 0; i < node->childCount(); ++i) collect(node->child(i), texts, depth + 1);
}
} // namespace accessibletexts_detail

inline QStringList accessibleTexts(QWidget *root) {
  QStringList texts;
  if (!root || !root->isVisible()) return texts;
  accessibletexts_detail::collect(QAccessible::queryAccessibleInterface(root), texts, 0);
  return texts;
}

// True when some reachable text below `root` contains `needle`.
inline bool accessibleTextsContain(QWidget *root, const QString &needle) {
  for (const QString &text : accessibleTexts(root))
    if (text.contains(needle)) return true;
  return false;
}
