/*
 * Builds both kinds of box layout through one template, so margins and spacing are set alike.
 */
#include "designkit/boxlayouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

template <typename Layout>
Layout *spacedLayout(QWidget *owner, int spacing, const QMargins &margins) {
  // A non-null owner gets the layout installed here, so it must not have one already.
  auto *layout = new Layout(owner);
  layout->setContentsMargins(margins);
  layout->setSpacing(spacing);
  return layout;
}

} // namespace

QHBoxLayout *rowLayout(QWidget *owner, int spacing, const QMargins &margins) {
  return spacedLayout<QHBoxLayout>(owner, spacing, margins);
}

QVBoxLayout *columnLayout(QWidget *owner, int spacing, const QMargins &margins) {
  return spacedLayout<QVBoxLayout>(owner, spacing, margins);
}
