/*
 * Turns symbol names into tinted pixmaps drawn from SVG icons in the Qt resources. A name goes
 * through a fixed table to a resource path; pixmap() renders that file, uses its alpha as a
 * stencil for the tint and keeps the result in the application-wide QPixmapCache. icon() and
 * label() are thin wrappers that take the default device pixel ratio. A name without a table entry
 * gives an empty path and, from there on, a fully transparent picture of the requested size
 * instead of an error. Because of QPixmap and its cache, the drawing functions need a running GUI
 * application and belong on its main thread.
 */
#include "designkit/symbols.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace Symbols {
namespace {

// Symbol name → Tabler icon ("outline/…" or "filled/…").
const QHash<QString, QString> &table() {
  // Built on the first call and kept until the program ends. The entries are inserted in list
  // order and a later insert replaces the value of an equal key, so for a name that is listed more
  // than once the last entry counts: "scope" gives "outline/focus-2", "minus.circle" gives
  // "outline/circle-minus" and "externaldrive.fill.badge.checkmark" gives "filled/device-floppy".
  // Search the whole list before adding or changing a name. The ending of a name does not decide
  // the style either: "lock" maps to a filled icon, and "car.2.fill" to an outline one.
  static const QHash<QString, QString> symbols{
      {QStringLiteral("lock.fill"), QStringLiteral("filled/lock")},
      {QStringLiteral("lock"), QStringLiteral("filled/lock")},
      {QStringLiteral("lock.open"), QStringLiteral("outline/lock-open")},
      {QStringLiteral("key"), QStringLiteral("outline/key")},
      {QStringLiteral("eye.fill"), QStringLiteral("filled/eye")},
      {QStringLiteral("eye.slash.fill"), QStringLiteral("outline/eye-off")},
      {QStringLiteral("arrow.right.circle.fill"), QStringLiteral("filled/circle-arrow-right")},
      {QStringLiteral("arrow.uturn.backward"), QStringLiteral("outline/arrow-back-up")},
      {QStringLiteral("checkmark"), QStringLiteral("outline/check")},
      {QStringLiteral("photo"), QStringLiteral("outline/photo")},
      {QStringLiteral("photo.badge.plus"), QStringLiteral("outline/photo")},
      {QStringLiteral("arrow.uturn.backward.circle"), QStringLiteral("outline/arrow-back-up")},
      {QStringLiteral("archivebox"), QStringLiteral("outline/archive")},
      // Damages and maintenance.
      {QStringLiteral("wrench.adjustable"), QStringLiteral("outline/tool")},
      {QStringLiteral("exclamationmark.circle"), QStringLiteral("filled/alert-circle")},
      {QStringLiteral("arrow.right.circle"), QStringLiteral("filled/circle-arrow-right")},
      {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("outline/photo")},
      {QStringLiteral("bell.badge"), QStringLiteral("outline/bell")},
      // Tools window: sidebar sections and dashboard.
      {QStringLiteral("square.grid.2x2"), QStringLiteral("outline/layout-grid")},
      {QStringLiteral("case"), QStringLiteral("outline/briefcase")},
      {QStringLiteral("case.fill"), QStringLiteral("outline/briefcase")},
      {QStringLiteral("mappin.and.ellipse"), QStringLiteral("outline/map-pin")},
      {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("outline/arrows-left-right")},
      {QStringLiteral("checkmark.seal"), QStringLiteral("outline/rosette-discount-check")},
      {QStringLiteral("fuelpump"), QStringLiteral("outline/gas-station")},
      {QStringLiteral("fuelpump.fill"), QStringLiteral("filled/gas-station")},
      {QStringLiteral("ev.charger.fill"), QStringLiteral("filled/charging-pile")},
      {QStringLiteral("server.rack"), QStringLiteral("outline/server")},
      {QStringLiteral("exclamationmark.triangle"), QStringLiteral("outline/alert-triangle")},
      {QStringLiteral("gearshape"), QStringLiteral("outline/settings")},
      {QStringLiteral("chevron.left"), QStringLiteral("outline/chevron-left")},
      {QStringLiteral("clock.badge.questionmark"), QStringLiteral("outline/clock-question")},
      {QStringLiteral("checkmark.circle"), QStringLiteral("outline/circle-check")},
      {QStringLiteral("exclamationmark.octagon.fill"), QStringLiteral("filled/alert-octagon")},
      {QStringLiteral("arrow.up.forward.circle"), QStringLiteral("outline/circle-arrow-up-right")},
      {QStringLiteral("arrow.up.right"), QStringLiteral("outline/arrow-up-right")},
      {QStringLiteral("arrow.down.backward.circle"),
       QStringLiteral("outline/circle-arrow-down-left")},
      {QStringLiteral("xmark.circle"), QStringLiteral("outline/circle-x")},
      {QStringLiteral("circle"), QStringLiteral("outline/circle")},
      {QStringLiteral("person.badge.plus"), QStringLiteral("outline/user-plus")},
      {QStringLiteral("person.crop.circle.badge.checkmark"), QStringLiteral("outline/user-check")},
      {QStringLiteral("person.text.rectangle.fill"), QStringLiteral("filled/id")},
      {QStringLiteral("calendar.badge.clock"), QStringLiteral("outline/calendar-time")},
      {QStringLiteral("chart.bar.xaxis"), QStringLiteral("outline/chart-bar")},
      {QStringLiteral("checkmark.seal.fill"), QStringLiteral("filled/rosette-discount-check")},
      {QStringLiteral("wrench.and.screwdriver.fill"), QStringLiteral("outline/tools")},
      {QStringLiteral("square.grid.2x2.fill"), QStringLiteral("filled/layout-grid")},
      {QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("outline/broadcast")},
      {QStringLiteral("car.2.fill"), QStringLiteral("outline/car-suv")},
      {QStringLiteral("road.lanes"), QStringLiteral("outline/road")},
      {QStringLiteral("person.2.fill"), QStringLiteral("outline/users")},
      {QStringLiteral("person.fill"), QStringLiteral("filled/user")},
      {QStringLiteral("building.2.fill"), QStringLiteral("outline/building-warehouse")},
      {QStringLiteral("flag.checkered"), QStringLiteral("outline/flag-3")},
      {QStringLiteral("archivebox.fill"), QStringLiteral("filled/archive")},
      {QStringLiteral("arrow.up.arrow.down.square.fill"),
       QStringLiteral("outline/transfer-vertical")},
      {QStringLiteral("gearshape.fill"), QStringLiteral("filled/settings")},
      {QStringLiteral("gear"), QStringLiteral("outline/settings")},
      {QStringLiteral("xmark"), QStringLiteral("outline/x")},
      {QStringLiteral("cloud.sun.fill"), QStringLiteral("filled/cloud")},
      {QStringLiteral("cloud.fog.fill"), QStringLiteral("outline/cloud-fog")},
      {QStringLiteral("cloud.drizzle.fill"), QStringLiteral("outline/cloud-rain")},
      {QStringLiteral("cloud.snow.fill"), QStringLiteral("outline/cloud-snow")},
      {QStringLiteral("cloud.bolt.rain.fill"), QStringLiteral("outline/cloud-storm")},
      {QStringLiteral("network"), QStringLiteral("outline/network")},
      {QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("outline/logout")},
      {QStringLiteral("person.crop.circle.badge.xmark"), QStringLiteral("outline/user-x")},
      {QStringLiteral("bell.slash.fill"), QStringLiteral("outline/bell-off")},
      {QStringLiteral("clock.fill"), QStringLiteral("filled/clock")},
      {QStringLiteral("questionmark.circle.fill"), QStringLiteral("filled/help-circle")},
      {QStringLiteral("bell.badge.fill"), QStringLiteral("filled/bell-ringing")},
      {QStringLiteral("key.fill"), QStringLiteral("filled/key")},
      {QStringLiteral("envelope.fill"), QStringLiteral("filled/mail")},
      {QStringLiteral("envelope.circle.fill"), QStringLiteral("filled/mail-opened")},
      {QStringLiteral("checkmark.circle.fill"), QStringLiteral("filled/circle-check")},
      {QStringLiteral("person.crop.circle.badge.plus"), QStringLiteral("outline/user-plus")},
      {QStringLiteral("wrench.and.screwdriver"), QStringLiteral("outline/tools")},
      {QStringLiteral("car.fill"), QStringLiteral("filled/car")},
      {QStringLiteral("car"), QStringLiteral("outline/car")},
      {QStringLiteral("car.side.fill"), QStringLiteral("filled/car")},
      {QStringLiteral("car.side"), QStringLiteral("outline/car")},
      {QStringLiteral("antenna.radiowaves.left.and.right.slash"),
       QStringLiteral("outline/broadcast-off")},
      {QStringLiteral("calendar.badge.checkmark"), QStringLiteral("outline/calendar-check")},
      {QStringLiteral("calendar.badge.plus"), QStringLiteral("outline/calendar-plus")},
      {QStringLiteral("gauge.with.dots.needle.50percent"), QStringLiteral("outline/gauge")},
      {QStringLiteral("gauge.with.dots.needle.67percent"), QStringLiteral("filled/gauge")},
      {QStringLiteral("gauge.with.dots.needle.100percent"),
       QStringLiteral("outline/brand-speedtest")},
      {QStringLiteral("circle.circle"), QStringLiteral("outline/circle-dot")},
      {QStringLiteral("circle.circle.fill"), QStringLiteral("filled/circle-dot")},
      {QStringLiteral("wifi.exclamationmark"), QStringLiteral("outline/wifi-off")},
      {QStringLiteral("note.text"), QStringLiteral("outline/notes")},
      {QStringLiteral("externaldrive.fill.badge.checkmark"),
       QStringLiteral("outline/device-floppy")},
      {QStringLiteral("arrow.left.and.right.circle"), QStringLiteral("outline/arrows-horizontal")},
      {QStringLiteral("flag"), QStringLiteral("outline/flag")},
      {QStringLiteral("bell"), QStringLiteral("outline/bell")},
      {QStringLiteral("bell.fill"), QStringLiteral("filled/bell")},
      {QStringLiteral("envelope"), QStringLiteral("outline/mail")},
      {QStringLiteral("info.circle.fill"), QStringLiteral("filled/info-circle")},
      {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("filled/alert-circle")},
      {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("filled/alert-triangle")},
      {QStringLiteral("arrow.clockwise"), QStringLiteral("outline/refresh")},
      {QStringLiteral("chevron.right"), QStringLiteral("outline/chevron-right")},
      {QStringLiteral("arrow.right"), QStringLiteral("outline/arrow-right")},
      {QStringLiteral("plus.circle"), QStringLiteral("outline/circle-plus")},
      {QStringLiteral("plus"), QStringLiteral("outline/plus")},
      {QStringLiteral("minus"), QStringLiteral("outline/minus")},
      {QStringLiteral("minus.circle"), QStringLiteral("filled/circle-minus")},
      {QStringLiteral("scope"), QStringLiteral("outline/current-location")},
      {QStringLiteral("location.slash"), QStringLiteral("outline/map-pin-off")},
      {QStringLiteral("plus.magnifyingglass"), QStringLiteral("outline/zoom-in")},
      {QStringLiteral("speedometer"), QStringLiteral("outline/gauge")},
      {QStringLiteral("pencil"), QStringLiteral("outline/pencil")},
      {QStringLiteral("square.and.pencil"), QStringLiteral("outline/pencil")},
      {QStringLiteral("folder.badge.gearshape"), QStringLiteral("outline/settings")},
      {QStringLiteral("questionmark.circle"), QStringLiteral("filled/help-circle")},
      {QStringLiteral("trash"), QStringLiteral("outline/trash")},
      {QStringLiteral("magnifyingglass"), QStringLiteral("outline/search")},
      {QStringLiteral("xmark.circle.fill"), QStringLiteral("filled/circle-x")},
      {QStringLiteral("chart.xyaxis.line"), QStringLiteral("outline/chart-line")},
      {QStringLiteral("sun.max.fill"), QStringLiteral("filled/sun")},
      {QStringLiteral("cloud.fill"), QStringLiteral("filled/cloud")},
      {QStringLiteral("cloud.rain.fill"), QStringLiteral("outline/cloud-rain")},
      {QStringLiteral("doc.text"), QStringLiteral("outline/file-text")},
      {QStringLiteral("calendar"), QStringLiteral("outline/calendar")},
      {QStringLiteral("calendar.badge.plus"), QStringLiteral("outline/calendar-plus")},
      {QStringLiteral("calendar.badge.checkmark"), QStringLiteral("outline/calendar-check")},
      {QStringLiteral("eurosign.circle.fill"), QStringLiteral("outline/currency-euro")},
      {QStringLiteral("text.bubble.fill"), QStringLiteral("filled/message-circle")},
      {QStringLiteral("checklist"), QStringLiteral("outline/checklist")},
      {QStringLiteral("drop.fill"), QStringLiteral("filled/droplet")},
      {QStringLiteral("brakesignal"), QStringLiteral("outline/disc")},
      {QStringLiteral("circle.circle"), QStringLiteral("outline/circle-dot")},
      {QStringLiteral("wrench.adjustable.fill"), QStringLiteral("outline/tool")},
      {QStringLiteral("bolt.fill"), QStringLiteral("filled/bolt")},
      {QStringLiteral("ellipsis.circle.fill"), QStringLiteral("outline/dots-circle-horizontal")},
      {QStringLiteral("info.circle"), QStringLiteral("outline/info-circle")},
      {QStringLiteral("externaldrive.fill.badge.checkmark"),
       QStringLiteral("outline/database-check")},
      {QStringLiteral("doc"), QStringLiteral("outline/file")},
      {QStringLiteral("doc.fill"), QStringLiteral("filled/file")},
      {QStringLiteral("chevron.up"), QStringLiteral("outline/chevron-up")},
      {QStringLiteral("chevron.down"), QStringLiteral("outline/chevron-down")},
      {QStringLiteral("gauge.with.dots.needle.50percent"), QStringLiteral("outline/gauge")},
      {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("outline/history")},
      {QStringLiteral("list.bullet"), QStringLiteral("outline/list")},
      {QStringLiteral("clock.badge.exclamationmark"), QStringLiteral("outline/clock-exclamation")},
      {QStringLiteral("minus.circle.fill"), QStringLiteral("filled/circle-minus")},
      {QStringLiteral("gauge"), QStringLiteral("outline/gauge")},
      {QStringLiteral("mappin"), QStringLiteral("outline/map-pin")},
      {QStringLiteral("wrench"), QStringLiteral("outline/tool")},
      {QStringLiteral("shippingbox"), QStringLiteral("outline/box")},
      {QStringLiteral("hammer"), QStringLiteral("outline/building")},
      {QStringLiteral("envelope.badge.person.crop"), QStringLiteral("outline/mail")},
      {QStringLiteral("person.2"), QStringLiteral("outline/users")},
      {QStringLiteral("steeringwheel"), QStringLiteral("outline/steering-wheel")},
      {QStringLiteral("car.2"), QStringLiteral("outline/car-suv")},
      {QStringLiteral("chevron.left"), QStringLiteral("outline/chevron-left")},
      {QStringLiteral("qrcode"), QStringLiteral("outline/qrcode")},
      {QStringLiteral("square.and.arrow.down.on.square"), QStringLiteral("outline/table-import")},
      {QStringLiteral("photo.on.rectangle"), QStringLiteral("outline/photo")},
      {QStringLiteral("photo.on.rectangle.fill"), QStringLiteral("filled/photo")},
      {QStringLiteral("doc.text.fill"), QStringLiteral("filled/file-text")},
      {QStringLiteral("externaldrive.fill.badge.checkmark"),
       QStringLiteral("filled/device-floppy")},
      {QStringLiteral("plus.circle.fill"), QStringLiteral("filled/circle-plus")},
      {QStringLiteral("square.and.arrow.down"), QStringLiteral("outline/download")},
      {QStringLiteral("printer.fill"), QStringLiteral("outline/printer")},
      {QStringLiteral("printer"), QStringLiteral("outline/printer")},
      {QStringLiteral("doc.richtext"), QStringLiteral("outline/file-description")},
      {QStringLiteral("list.bullet.rectangle"), QStringLiteral("outline/list-details")},
      // The damages page.
      {QStringLiteral("photo.badge.exclamationmark"), QStringLiteral("outline/photo-exclamation")},
      {QStringLiteral("exclamationmark.triangle"), QStringLiteral("outline/alert-triangle")},
      {QStringLiteral("car.side.rear.open"), QStringLiteral("outline/car-crash")},
      {QStringLiteral("sparkles"), QStringLiteral("outline/sparkles")},
      {QStringLiteral("chevron.down"), QStringLiteral("outline/chevron-down")},
      {QStringLiteral("tag.fill"), QStringLiteral("filled/tag")},
      {QStringLiteral("building.2"), QStringLiteral("outline/building")},
      {QStringLiteral("paperplane"), QStringLiteral("outline/send")},
      {QStringLiteral("paperplane.fill"), QStringLiteral("filled/send")},
      {QStringLiteral("photo.fill"), QStringLiteral("filled/photo")},
      {QStringLiteral("doc.richtext.fill"), QStringLiteral("filled/file-description")},
      {QStringLiteral("largecircle.fill.circle"), QStringLiteral("filled/circle-dot")},
      {QStringLiteral("circle"), QStringLiteral("outline/circle")},
      {QStringLiteral("star.fill"), QStringLiteral("filled/star")},
      // The documents page.
      {QStringLiteral("tray"), QStringLiteral("outline/inbox")},
      {QStringLiteral("paperclip"), QStringLiteral("outline/paperclip")},
      {QStringLiteral("doc.questionmark"), QStringLiteral("outline/file-unknown")},
      // CSV import and export.
      {QStringLiteral("tablecells.badge.ellipsis"), QStringLiteral("outline/table-options")},
      {QStringLiteral("doc.badge.plus"), QStringLiteral("outline/file-plus")},
      {QStringLiteral("person.2.badge.plus"), QStringLiteral("outline/users-plus")},
      {QStringLiteral("square.and.arrow.up"), QStringLiteral("outline/upload")},
      {QStringLiteral("xmark.octagon.fill"), QStringLiteral("filled/circle-x")},
      // Trips: list, detail, map card and finish sheet.
      {QStringLiteral("person"), QStringLiteral("outline/user")},
      {QStringLiteral("clock"), QStringLiteral("outline/clock")},
      {QStringLiteral("rectangle.and.pencil.and.ellipsis"), QStringLiteral("outline/forms")},
      {QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"),
       QStringLiteral("outline/route")},
      {QStringLiteral("camera.fill"), QStringLiteral("filled/camera")},
      {QStringLiteral("map.fill"), QStringLiteral("filled/map")},
      {QStringLiteral("location.slash"), QStringLiteral("outline/map-pin-off")},
      {QStringLiteral("minus"), QStringLiteral("outline/minus")},
      {QStringLiteral("scope"), QStringLiteral("outline/focus-2")},
      {QStringLiteral("arrow.up.forward.app"), QStringLiteral("outline/external-link")},
      // Workshops and vehicle beacons.
      {QStringLiteral("star"), QStringLiteral("outline/star")},
      {QStringLiteral("globe"), QStringLiteral("outline/world")},
      {QStringLiteral("keyboard"), QStringLiteral("outline/keyboard")},
      {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("outline/repeat")},
      {QStringLiteral("phone.fill"), QStringLiteral("filled/phone")},
      {QStringLiteral("minus.circle"), QStringLiteral("outline/circle-minus")},
      {QStringLiteral("person.crop.circle.fill"), QStringLiteral("outline/user-circle")},
  };
  // The reference stays valid because the hash is static, so lookups never copy the table.
  return symbols;
}

} // namespace

QString resourcePath(const QString &symbolName) {
  // value() returns an empty string for an unknown name and, unlike the non-const operator[], adds
  // nothing to the hash. The match is exact and case-sensitive, with no fallback from a ".fill"
  // name to its plain form, so each variant that a page uses needs its own entry.
  const QString file = table().value(symbolName);
  // The name "car.fill" becomes "filled/car" and then ":/icons/tabler/filled/car.svg". The leading
  // colon points into the Qt resources, so an icon named in the table also has to be compiled into
  // them. That is not checked here: a non-empty path proves that the name is in the table, not
  // that the file exists.
  return file.isEmpty() ? QString() : QStringLiteral(":/icons/tabler/%1.svg").arg(file);
}

// Looks in the cache first and draws on a miss, in a fixed order: allocate in device pixels,
// clear, render the icon, recolour it, set the ratio, store. Each of these steps relies on the one
// before it, so they cannot be swapped freely.
QPixmap pixmap(const QString &symbolName, const QColor &tint, int size, qreal devicePixelRatio) {
  // The path stays out of the cache key below: the table does not change while the program runs,
  // so the symbol name alone settles which file is drawn.
  const QString path = resourcePath(symbolName);
  // The edge length in device pixels, rounded to the nearest whole number: 16 at ratio 2.0 gives
  // 32, and 11 at ratio 1.25 gives 13.75 and so 14. The size has to be positive, since a QPixmap
  // with no pixels is a null pixmap.
  const int pixels = qRound(size * devicePixelRatio);
  // Pages repaint and rebuild their rows often: each symbol is parsed and drawn once per tint
  // and size, and kept in the shared pixmap cache.
  const QString key = QStringLiteral("symbol|%1|%2|%3|%4")
                          .arg(symbolName)
                          .arg(tint.rgba(), 0, 16)
                          .arg(pixels)
                          .arg(devicePixelRatio);
  // The key names everything that shapes the result: "bell" in opaque red at size 16 and ratio 2.0
  // becomes "symbol|bell|ffff0000|32|2". The colour includes its alpha, so a half-transparent tint
  // gets an entry of its own. The ratio is needed beside the pixel count, because size 16 at 2.0
  // and size 32 at 1.0 both have 32 pixels but must be shown at different sizes. The "symbol"
  // prefix sets these entries apart from others in the shared cache. Any new parameter that alters
  // the drawing must be added to the key, or callers would get a picture made for other values.
  QPixmap result;
  // A hit needs no more work, because the ratio was set before the pixmap was stored. The cache
  // has a size limit and may drop entries, so a key that was drawn before can miss again and is
  // then simply redrawn.
  if (QPixmapCache::find(key, &result)) return result;
  // The new pixmap has a ratio of 1, so the drawing below works directly in device pixels.
  result = QPixmap(pixels, pixels);
  // A new QPixmap has undefined content. Clearing it to transparent also gives it the alpha
  // channel on which the recolouring depends: without it the tint would fill the whole square
  // instead of the icon's shape.
  result.fill(Qt::transparent);
  // An unknown name skips the drawing and leaves the pixmap transparent. It still has the
  // requested size and is cached like the others, so a layout keeps the space and the picture is
  // just blank.
  if (!path.isEmpty()) {
    // If the file cannot be loaded, the renderer is invalid and draws nothing, so the result is
    // the same blank picture as for an unknown name.
    QSvgRenderer renderer(path);
    // The painter lives inside this block so that it has ended before the pixmap gets its ratio
    // and is copied into the cache; a pixmap should not be shared while a painter is active on it.
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is fitted to the full square. By default the renderer does not preserve the
    // aspect ratio, so an icon that is not square would be stretched.
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // With SourceIn the painter keeps the tint only where the pixmap already has alpha, and scales
    // it by that alpha. An edge pixel that is half covered by the icon becomes the tint at half
    // strength, which keeps the smooth outline, and the icon's own colours are lost. The mode must
    // be set after render(): with it active earlier, the icon itself would be drawn into an empty
    // pixmap and vanish.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), tint);
  }
  // Makes 32 pixels at ratio 2.0 show as 16 logical pixels. This has to follow the painting,
  // because a painter on a pixmap with ratio 2.0 works in logical units: a 32-unit square would
  // then cover 64 pixels, and just the top left quarter of the icon would fit.
  result.setDevicePixelRatio(devicePixelRatio);
  // Cache and caller share the pixel data until one of them changes it, so painting on a returned
  // pixmap does not alter the stored one. A failed insert is harmless to the caller: the result is
  // returned all the same and drawn again on the next request.
  QPixmapCache::insert(key, result);
  return result;
}

// Holds a single pixmap at the default ratio of 2.0, so the default size of 16 gives 32 pixels.
// The tint is baked in when the icon is made; after a change of theme colours the caller has to
// ask for a new icon.
QIcon icon(const QString &symbolName, const QColor &tint, int size) {
  QIcon result;
  // No mode is given, so this is the normal state, and Qt derives the look of a disabled icon from
  // it. For an unknown name the icon holds a blank pixmap and isNull() is false; an empty
  // resourcePath() is the way to notice such a name.
  result.addPixmap(pixmap(symbolName, tint, size));
  return result;
}

QLabel *label(const QString &symbolName, const QColor &tint, int size, QWidget *parent) {
  // The parent, when given, owns the label and deletes it; without one the caller has to. Inside
  // this function the variable hides the function of the same name.
  auto *label = new QLabel(parent);
  // The label takes its size from the pixmap in logical pixels, so size 16 asks for 16 and not 32.
  // The picture is fixed from here on: another tint or symbol needs a new pixmap on the label.
  label->setPixmap(pixmap(symbolName, tint, size));
  return label;
}

} // namespace Symbols
