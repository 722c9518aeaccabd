/*
 * Groups vehicle markers that would overlap on screen and decides which ones show a label.
 * `computeMarkerLayout` seeds groups by distance, merges those whose frames meet, and `finish`
 * moves groups in the selected vehicle's way to `near`. `rebuildLayoutCache` keeps only the ids of
 * that result, and `resolvedLayout` joins them with the current pins, so positions can change
 * without a new grouping. `layoutSignature` condenses layout inputs into a text that can be
 * compared. Screen positions go through `displayCoordinate`, which puts the selected vehicle at
 * the end of its route.
 */
#include "dovid/livemap/fleetmaplayout.h"

#include "platform/usertext.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Also the cell size of the seed grid. Cells smaller than this distance would let the 3 by 3
// search in `computeMarkerLayout` miss a seed.
constexpr double kSeedDistance = 46;

// Keeps the screen point with the pin, so it is projected once and not again for each comparison.
struct Member {
  FleetMapPin pin;
  QPointF point;
};
using Group = QList<Member>;

// The member closest to the mean of the members' points; the earlier one on a tie.
const Member &anchorOf(const Group &group) {
  double sumX = 0;
  double sumY = 0;
  for (const Member &member : group) {
    sumX += member.point.x();
    sumY += member.point.y();
  }
  // Needs a non-empty group. Points at x = 0, 10 and 50 have their mean at 20 and distances of 20,
  // 10 and 30, so the second is the anchor. A growing group can change its anchor, and its frame
  // then jumps with it.
  const QPointF mean(sumX / group.size(), sumY / group.size());
  qsizetype best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (qsizetype i = 0; i < group.size(); ++i) {
    const double d = std::hypot(group.at(i).point.x() - mean.x(), group.at(i).point.y() - mean.y());
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return group.at(best);
}

// The space a group takes up when groups are compared. A single vehicle counts with its 40 point
// marker square only; its label is left to `labeledPinIDs`.
QRectF frameOf(const Group &group) {
  if (group.size() == 1) {
    const QPointF p = group.first().point;
    return QRectF(p.x() - 20, p.y() - 20, 40, 40);
  }
  return clusterMarkerRect(group.size(), anchorOf(group).point);
}

struct Split {
  QList<FleetMapPin> selected;
  QList<Member> others; // by trip id, stable, with their screen points
};

// Sorting by trip id makes the grouping independent of the order in which distinct pins arrive.
// The selected vehicle is kept out, so it is never swallowed by a cluster.
Split splitPins(const FleetMapLayoutInput &input) {
  Split split;
  QList<FleetMapPin> others;
  for (const FleetMapPin &pin : input.pins)
    (input.isSelected(pin) ? split.selected : others).append(pin);
  std::stable_sort(others.begin(), others.end(),
                   [](const FleetMapPin &a, const FleetMapPin &b) { return a.tripID < b.tripID; });
  split.others.reserve(others.size());
  for (const FleetMapPin &pin : others)
    split.others.append({pin, input.screenPoint(input.displayCoordinate(pin))});
  return split;
}

// Shared last step of both layout passes. Groups must come in their final order, because clusters
// and singles are appended in that order.
FleetMarkerLayout finish(const FleetMapLayoutInput &input, const Split &split,
                         QList<Group> groups) {
  FleetMarkerLayout layout;
  if (!split.selected.isEmpty()) {
    const FleetMapPin &selected = split.selected.first();
    const QList<QRectF> reserved =
        selectedReservedRects(selected.texts, input.screenPoint(input.displayCoordinate(selected)));
    QList<Group> kept;
    kept.reserve(groups.size());
    for (Group &group : groups) {
      const QRectF frame = frameOf(group);
      // A group is taken out as a whole, even if its frame touches just one reserved rectangle,
      // and its members go to `near` one by one.
      const bool blocked = std::any_of(reserved.begin(), reserved.end(), [&](const QRectF &r) {
        return fleetRectsIntersect(frame, r);
      });
      if (!blocked) {
        kept.append(std::move(group));
        continue;
      }
      for (const Member &member : std::as_const(group))
        layout.near.append(member.pin);
    }
    groups = std::move(kept);
  }
  for (const Group &group : std::as_const(groups)) {
    if (group.size() == 1) {
      layout.singles.append(group.first().pin);
      continue;
    }
    FleetMapCluster cluster;
    for (const Member &member : group)
      cluster.pins.append(member.pin);
    const Member &anchor = anchorOf(group);
    cluster.anchorID = anchor.pin.tripID;
    cluster.coordinate = input.displayCoordinate(anchor.pin);
    cluster.screenFrame = clusterMarkerRect(group.size(), anchor.point);
    layout.clusters.append(cluster);
  }
  // The selected vehicle goes last, after the other singles, as `resolvedLayout` does too.
  layout.singles.append(split.selected);
  return layout;
}

// Without this, callers hand back all pins as singles: one pin has nothing to join, and without a
// usable rectangle there are no meaningful screen points.
bool clusters(const FleetMapLayoutInput &input) {
  return input.pins.size() >= 2 && input.hasUsableRect();
}

// Packs the cell into one key, x in the upper and y in the lower 32 bits. The mask stops a
// negative y from flipping the bits of x: (2, -1) becomes 0x2ffffffff. Two far-apart cells sharing
// a key only add candidates, as the exact distance or frame test still follows.
qint64 cellKey(qint64 x, qint64 y) {
  return (x << 32) ^ (y & 0xffffffff);
}

} // namespace

// Built from the smallest id and not from the anchor, which can change as vehicles move: members
// 12, 7 and 30 give "cluster-7" in whatever order they are listed.
QString FleetMapCluster::identity() const {
  qint64 smallest = 0;
  if (!pins.isEmpty()) {
    smallest = pins.first().tripID;
    for (const FleetMapPin &pin : pins)
      smallest = std::min(smallest, pin.tripID);
  }
  return QStringLiteral("cluster-") + QString::number(smallest);
}

bool FleetMapLayoutInput::hasUsableRect() const {
  return visibleMapRect && visibleMapRect->width > 0 && visibleMapRect->height > 0 &&
         mapSize.width() > 0 && mapSize.height() > 0;
}

FleetCoordinate FleetMapLayoutInput::displayCoordinate(const FleetMapPin &pin) const {
  if (isSelected(pin) && !routeCache.isEmpty()) return routeCache.last();
  return pin.coordinate;
}

// Scales the position inside the visible rectangle to the map size. The result isn't clamped, so
// points off the map come out negative or beyond the size, which the label code tests for. Without
// a rectangle it is the origin.
QPointF FleetMapLayoutInput::screenPoint(FleetCoordinate coordinate) const {
  if (!visibleMapRect || visibleMapRect->width == 0 || visibleMapRect->height == 0) return {};
  const platform::map::MapPoint p = platform::map::mapPointForCoordinate(coordinate);
  const platform::map::MapRect &r = *visibleMapRect;
  return {(p.x - r.x) / r.width * mapSize.width(), (p.y - r.y) / r.height * mapSize.height()};
}

int fleetCharacterCount(const QString &text) {
  return int(platform::graphemeCount(text));
}

// Strict comparisons: frames that only share an edge, such as 0 to 40 and 40 to 80, do not
// intersect and so do not merge.
bool fleetRectsIntersect(const QRectF &a, const QRectF &b) {
  return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
         b.top() < a.bottom();
}

// Centred on `s`, with the width estimated from the character count: "12 Fahrzeuge" has 12
// characters, so w = 86.4 + 47 = 133.4 and the rectangle is 141.4 wide.
QRectF clusterMarkerRect(qsizetype memberCount, QPointF s) {
  const int c = fleetCharacterCount(QString::number(memberCount) + QStringLiteral(" Fahrzeuge"));
  const double w = 7.2 * c + 44 + 3;
  return QRectF(s.x() - w / 2 - 4, s.y() - 16.5 - 4, w + 8, 41);
}

// Estimates the label's rectangle above the marker, from 46 to 19 points above it, or 78 to 38
// when selected. An unselected plate of 8 characters alone gives w = 73.6 and a width of 79.6. An
// empty stale age adds nothing, while a driver text that is present but empty still adds its fixed
// part.
QRectF markerLabelRect(const FleetMarkerTexts &texts, bool isSelected, QPointF s) {
  const int plate = fleetCharacterCount(texts.plate);
  const int age = texts.staleAge ? fleetCharacterCount(*texts.staleAge) : 0;
  double w = isSelected ? 9.6 * plate + 44 : 7.2 * plate + 16;
  if (texts.driver) {
    const int driver = fleetCharacterCount(*texts.driver);
    w += isSelected ? 7.6 * driver + 7 : 6.4 * driver + 4;
  }
  if (age >= 1) w += isSelected ? 7.4 * age + 7 : 5.8 * age + 4;
  if (isSelected) return QRectF(s.x() - w / 2 - 3, s.y() - 78, w + 6, 40);
  return QRectF(s.x() - w / 2 - 3, s.y() - 46, w + 6, 27);
}

QList<QRectF> selectedReservedRects(const FleetMarkerTexts &texts, QPointF s) {
  // Assumes three characters, a plus sign and two digits. The real count isn't known yet, because
  // testing groups against these rectangles is what fills `near`.
  const double badge = 7.2 * 3 + 34 + 3;
  return {QRectF(s.x() - 37, s.y() - 37, 74, 74), markerLabelRect(texts, true, s),
          QRectF(s.x() - 36, s.y() + 29, 72, 20), QRectF(s.x() + 38, s.y() - 17, badge + 6, 34)};
}

FleetMarkerLayout computeMarkerLayoutPlain(const FleetMapLayoutInput &input) {
  if (!clusters(input)) return {input.pins, {}, {}};
  const Split split = splitPins(input);
  QList<Group> groups;
  for (const Member &member : split.others) {
    bool joined = false;
    for (Group &group : groups) {
      const QPointF seed = group.first().point;
      // The distance is measured to the group's first member, not its mean, so later members do
      // not stretch the group's reach.
      if (std::hypot(seed.x() - member.point.x(), seed.y() - member.point.y()) < kSeedDistance) {
        group.append(member);
        joined = true;
        break;
      }
    }
    if (!joined) groups.append(Group{member});
  }
  bool merged = true;
  while (merged) {
    merged = false;
    for (qsizetype j = 0; j < groups.size() && !merged; ++j) {
      for (qsizetype k = j + 1; k < groups.size(); ++k) {
        // Two singles stay apart even if their squares overlap: offset by 39 in both axes they are
        // about 55 apart, beyond the seed distance, yet their 40 point squares meet.
        if (groups.at(j).size() == 1 && groups.at(k).size() == 1) continue;
        if (!fleetRectsIntersect(frameOf(groups.at(j)), frameOf(groups.at(k)))) continue;
        groups[j].append(groups.at(k));
        groups.removeAt(k);
        // The merged group has a new frame and may now meet an earlier group, so the scan starts
        // over. Each merge removes a group, which ends the loop.
        merged = true;
        break;
      }
    }
  }
  return finish(input, split, std::move(groups));
}

// The same result as the plain pass, in about linear time: seeds and frames sit in uniform
// grids, and the merge scan keeps its place. All pairs whose first group lies before the
// cursor are known not to intersect, except pairs with a group that just grew, which are
// looked up at once; so each step finds the same first intersecting pair as a restarted scan.
FleetMarkerLayout computeMarkerLayout(const FleetMapLayoutInput &input) {
  if (!clusters(input)) return {input.pins, {}, {}};
  const Split split = splitPins(input);

  // Seeding: the first group (in creation order) whose seed lies closer than 46 points.
  QList<Group> groups;
  {
    QHash<qint64, QList<int>> seeds; // cell → groups seeded there, ascending
    const auto cellOf = [](double v) { return qint64(std::floor(v / kSeedDistance)); };
    for (const Member &member : split.others) {
      const qint64 cx = cellOf(member.point.x());
      const qint64 cy = cellOf(member.point.y());
      int best = -1;
      // A seed closer than one cell width is at most one cell away in each direction, so these
      // nine cells hold all candidates.
      for (qint64 dx = -1; dx <= 1; ++dx) {
        for (qint64 dy = -1; dy <= 1; ++dy) {
          const auto it = seeds.constFind(cellKey(cx + dx, cy + dy));
          if (it == seeds.cend()) continue;
          for (const int index : *it) {
            // Indexes ascend within a cell, so nothing after this one can beat the group already
            // found.
            if (best >= 0 && index >= best) break;
            const QPointF seed = groups.at(index).first().point;
            if (std::hypot(seed.x() - member.point.x(), seed.y() - member.point.y()) <
                kSeedDistance) {
              best = index;
              break;
            }
          }
        }
      }
      if (best >= 0) {
        groups[best].append(member);
      } else {
        // Takes the index before the group is appended, so it is the new group's position. Later
        // members are not entered, since only seeds are compared.
        seeds[cellKey(cx, cy)].append(int(groups.size()));
        groups.append(Group{member});
      }
    }
  }

  // Merging over a grid of frames. Groups keep their creation index as their order; merged
  // away groups are marked dead.
  const qsizetype count = groups.size();
  constexpr double kCell = 64;
  QList<QRectF> frames(count);
  QList<bool> alive(count, true);
  QHash<qint64, QList<int>> grid;
  // Visits each cell the frame touches, so two intersecting frames share at least one. A square
  // from 50 to 90 in both axes lies in cells 0 and 1 per axis, four in all.
  const auto cellsOf = [](const QRectF &r, auto &&visit) {
    const qint64 x0 = qint64(std::floor(r.left() / kCell));
    const qint64 x1 = qint64(std::floor(r.right() / kCell));
    const qint64 y0 = qint64(std::floor(r.top() / kCell));
    const qint64 y1 = qint64(std::floor(r.bottom() / kCell));
    for (qint64 x = x0; x <= x1; ++x)
      for (qint64 y = y0; y <= y1; ++y)
        visit(cellKey(x, y));
  };
  const auto insert = [&](int index) {
    cellsOf(frames.at(index), [&](qint64 key) { grid[key].append(index); });
  };
  // Finds the cells from the stored frame, so it must run before that frame is replaced; otherwise
  // old entries would stay behind.
  const auto erase = [&](int index) {
    cellsOf(frames.at(index), [&](qint64 key) {
      auto it = grid.find(key);
      if (it != grid.end()) it->removeOne(index);
    });
  };
  for (int i = 0; i < count; ++i) {
    frames[i] = frameOf(groups.at(i));
    insert(i);
  }
  // The smallest index in (lower, upper) whose frame meets group i's (not two singles).
  const auto firstPartner = [&](int i, int lower, int upper) {
    // `upper` doubles as "nothing found". The whole cell list is read, because groups inserted
    // again after a merge break its ascending order.
    int best = upper;
    const bool single = groups.at(i).size() == 1;
    cellsOf(frames.at(i), [&](qint64 key) {
      const auto it = grid.constFind(key);
      if (it == grid.cend()) return;
      for (const int other : *it) {
        if (other <= lower || other >= best || other == i || !alive.at(other)) continue;
        if (single && groups.at(other).size() == 1) continue;
        if (fleetRectsIntersect(frames.at(i), frames.at(other))) best = other;
      }
    });
    return best < upper ? best : -1;
  };
  // The lower index must be passed as `into`. Members are then appended in the same order as in
  // the plain pass, which matters because `anchorOf` settles ties by that order.
  const auto absorb = [&](int into, int from) {
    erase(into);
    erase(from);
    groups[into].append(groups.at(from));
    groups[from].clear();
    alive[from] = false;
    frames[into] = frameOf(groups.at(into));
    insert(into);
  };
  for (int cursor = 0; cursor < count; ++cursor) {
    if (!alive.at(cursor)) continue;
    while (true) {
      // A grown group may now meet an earlier one: that pair comes first.
      const int earlier = firstPartner(cursor, -1, cursor);
      if (earlier >= 0) {
        absorb(earlier, cursor);
        // Goes on from the earlier group, which has grown. The outer loop then passes over the
        // later indexes again and skips the dead ones.
        cursor = earlier;
        continue;
      }
      const int later = firstPartner(cursor, cursor, int(count));
      if (later < 0) break;
      absorb(cursor, later);
    }
  }
  QList<Group> remaining;
  for (qsizetype i = 0; i < count; ++i)
    if (alive.at(i)) remaining.append(std::move(groups[i]));
  return finish(input, split, std::move(remaining));
}

QPointF labelOffset(const FleetMapLayoutInput &input, const FleetMapPin &pin) {
  if (!input.hasUsableRect()) return {};
  const double W = input.mapSize.width();
  const double H = input.mapSize.height();
  const QPointF s = input.screenPoint(input.displayCoordinate(pin));
  if (s.x() < 0 || s.x() > W || s.y() < 0 || s.y() > H) return {};
  const bool selected = input.isSelected(pin);
  const QRectF L = markerLabelRect(pin.texts, selected, s);
  double dx = 0;
  // The left edge wins when the label is wider than the map allows. Otherwise it is pushed in just
  // far enough: with W = 800 a right edge at 820 gives dx = -24.
  if (L.width() >= W - 8 || L.left() < 4)
    dx = 4 - L.left();
  else if (L.right() > W - 4)
    dx = (W - 4) - L.right();
  double dy = 0;
  if (L.top() < 4) {
    const double h = selected ? 29 : 18;
    const double b = s.y() + h + 3 + 19 + 3;
    // A label cut off at the top moves below the marker if there is room, else it is pinned 4
    // points from the top. Unselected at s.y = 20, its top is -26 and b is 63, so with H = 600 it
    // moves down by 89.
    dy = H - 4 >= L.height() + b ? b - L.top() : 4 - L.top();
  }
  return {dx, dy};
}

// Places labels greedily: each one placed joins `occupied` and blocks those after it. Callers pass
// the cluster frames as the starting set.
QSet<qint64> labeledPinIDs(const FleetMapLayoutInput &input, const QList<FleetMapPin> &singles,
                           QList<QRectF> occupied) {
  QSet<qint64> labeled;
  if (!input.hasUsableRect()) {
    for (const FleetMapPin &pin : singles)
      labeled.insert(pin.tripID);
    return labeled;
  }
  QList<FleetMapPin> ordered = singles;
  std::stable_sort(ordered.begin(), ordered.end(), [&](const FleetMapPin &a, const FleetMapPin &b) {
    const bool aSelected = input.isSelected(a);
    const bool bSelected = input.isSelected(b);
    // The selected vehicle comes first, so its label is already reserved when the others are
    // tested. Among the rest the lower trip id wins.
    if (aSelected != bSelected) return aSelected;
    return a.tripID < b.tripID;
  });
  const double W = input.mapSize.width();
  const double H = input.mapSize.height();
  for (const FleetMapPin &pin : std::as_const(ordered)) {
    const QPointF s = input.screenPoint(input.displayCoordinate(pin));
    if (s.x() < 0 || s.x() > W || s.y() < 0 || s.y() > H) continue;
    const bool selected = input.isSelected(pin);
    const QRectF rect = markerLabelRect(pin.texts, selected, s).translated(labelOffset(input, pin));
    // The selected vehicle skips the overlap test and keeps its label even over a cluster.
    if (!selected && std::any_of(occupied.cbegin(), occupied.cend(),
                                 [&](const QRectF &r) { return fleetRectsIntersect(rect, r); }))
      continue;
    occupied.append(rect);
    labeled.insert(pin.tripID);
  }
  return labeled;
}

// Map rectangle and size are rounded, so 1000.2 and 1000.4 give the same text. Coordinates use 17
// significant digits, enough to tell two different doubles apart. Missing parts still leave their
// place between the separators, and the order of the pins counts.
QString layoutSignature(const FleetMapLayoutInput &input) {
  const auto rounded = [](double v) { return QString::number(qint64(std::round(v))); };
  QStringList parts;
  if (input.visibleMapRect) {
    const auto &r = *input.visibleMapRect;
    parts << QStringList{rounded(r.x), rounded(r.y), rounded(r.width), rounded(r.height)}.join(
        u',');
  } else {
    parts << QStringLiteral("none");
  }
  parts << (input.routeCache.isEmpty()
                ? QString()
                : QString::number(input.routeCache.last().latitude, 'g', 17) + u',' +
                      QString::number(input.routeCache.last().longitude, 'g', 17));
  parts << rounded(input.mapSize.width()) + u',' + rounded(input.mapSize.height());
  parts << QString::number(input.selectedTripID.value_or(-1));
  QStringList pins;
  for (const FleetMapPin &pin : input.pins)
    pins << QString::number(pin.tripID) + u'|' + QString::number(pin.coordinate.latitude, 'g', 17) +
                u'|' + QString::number(pin.coordinate.longitude, 'g', 17);
  parts << pins.join(u';');
  return parts.join(u'#');
}

FleetMarkerLayoutCache rebuildLayoutCache(const FleetMapLayoutInput &input) {
  const FleetMarkerLayout layout = computeMarkerLayout(input);
  QList<QRectF> frames;
  FleetMarkerLayoutCache cache;
  for (const FleetMapCluster &cluster : layout.clusters) {
    if (cluster.screenFrame) frames.append(*cluster.screenFrame);
    FleetMarkerLayoutCache::Cluster cached;
    for (const FleetMapPin &pin : cluster.pins)
      cached.memberIDs.append(pin.tripID);
    cached.anchorID = cluster.anchorID;
    cache.clusters.append(cached);
  }
  for (const FleetMapPin &pin : layout.near)
    cache.nearSelectedIDs.append(pin.tripID);
  // Left unset without a map rectangle, which `resolvedLayout` takes as a label for every pin.
  if (input.visibleMapRect) cache.labeledIDs = labeledPinIDs(input, layout.singles, frames);
  return cache;
}

FleetResolvedLayout resolvedLayout(const FleetMapLayoutInput &input,
                                   const FleetMarkerLayoutCache &cache) {
  QHash<qint64, qsizetype> byID;
  // The first pin wins if a trip id occurs twice.
  for (qsizetype i = 0; i < input.pins.size(); ++i)
    if (!byID.contains(input.pins.at(i).tripID)) byID.insert(input.pins.at(i).tripID, i);
  const std::optional<qint64> selected = input.selectedTripID;
  FleetResolvedLayout resolved;
  QSet<qint64> hidden;
  QSet<qint64> kept;
  for (const FleetMarkerLayoutCache::Cluster &cached : cache.clusters) {
    QList<FleetMapPin> pins;
    for (const qint64 id : cached.memberIDs) {
      // The selection may have changed since the cache was built, and the selected vehicle must
      // stay out of clusters.
      if (selected && id == *selected) continue;
      const auto it = byID.constFind(id);
      if (it != byID.cend()) pins.append(input.pins.at(*it));
    }
    // A cluster reduced to one vehicle is dropped. As its pin isn't marked hidden, it can show up
    // as a single below.
    if (pins.size() < 2) continue;
    FleetMapCluster cluster;
    cluster.pins = pins;
    // Falls back to the first remaining member when the cached anchor is gone or now selected.
    const FleetMapPin *anchor = &pins.first();
    for (const FleetMapPin &pin : pins)
      if (pin.tripID == cached.anchorID) {
        anchor = &pin;
        break;
      }
    cluster.anchorID = anchor->tripID;
    cluster.coordinate = input.displayCoordinate(*anchor);
    for (const FleetMapPin &pin : pins) {
      hidden.insert(pin.tripID);
      kept.insert(pin.tripID);
    }
    resolved.clusters.append(cluster);
  }
  for (const qint64 id : cache.nearSelectedIDs) {
    if ((selected && id == *selected) || kept.contains(id)) continue;
    const auto it = byID.constFind(id);
    if (it == byID.cend()) continue;
    resolved.near.append(input.pins.at(*it));
    hidden.insert(id);
  }
  QList<FleetMapPin> selectedPins;
  // Pins the cache doesn't know, such as new vehicles, aren't hidden and appear as singles until
  // the next grouping.
  for (const FleetMapPin &pin : input.pins) {
    if (input.isSelected(pin))
      selectedPins.append(pin);
    else if (!hidden.contains(pin.tripID))
      resolved.singles.append(pin);
  }
  resolved.singles.append(selectedPins);
  if (cache.labeledIDs) {
    resolved.labeledIDs = *cache.labeledIDs;
  } else {
    for (const FleetMapPin &pin : input.pins)
      resolved.labeledIDs.insert(pin.tripID);
  }
  return resolved;
}
