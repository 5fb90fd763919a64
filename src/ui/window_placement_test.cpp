// Centring by the outer size, and centring again once a window manager's
// frame is known.

#include "ui/window_placement.h"

#include <QTest>

namespace linkloom {
namespace {

// A 407 x 302 window on a 1280 x 1024 screen, centred without a frame at
// (436, 361); the frame a window manager adds: 1 pixel at the sides and
// below, a 20-pixel title bar.
const QRect kScreen(0, 0, 1280, 1024);
const QSize kInner(407, 302);
const QPoint kCorner(436, 361);
const QMargins kFrame(1, 20, 1, 1);

QRect Inner(QPoint corner) { return {corner, kInner}; }
QRect Outer(QPoint corner) { return QRect(corner, kInner).marginsAdded(kFrame); }

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void centredCornerUsesTheOuterSize_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("framed window") << kScreen << QSize(409, 323) << QPoint(435, 350);
    QTest::newRow("odd room rounds down")
        << QRect(0, 0, 1281, 1025) << QSize(400, 300) << QPoint(440, 362);
    QTest::newRow("second screen to the right")
        << QRect(1280, 0, 1920, 1080) << QSize(400, 300) << QPoint(2040, 390);
    QTest::newRow("window larger than the screen")
        << QRect(0, 0, 800, 600) << QSize(900, 700) << QPoint(-50, -50);
  }
  void centredCornerUsesTheOuterSize() {
    QFETCH(QRect, screen);
    QFETCH(QSize, outer);
    QFETCH(QPoint, corner);
    QCOMPARE(CentredCorner(screen, outer), corner);
  }

  // The window as the window manager leaves it once its frame is known.
  void aFrameThatComesLaterCentresTheWindowAgain_data() {
    QTest::addColumn<QRect>("inner");
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QPoint>("corner");
    const QPoint framed = QPoint(435, 350);  // (1280 - 409) / 2, (1024 - 323) / 2
    QTest::newRow("inside kept at the corner")
        << Inner(kCorner) << Outer(kCorner) << true << framed;
    const QPoint inside = kCorner + QPoint(kFrame.left(), kFrame.top());
    QTest::newRow("frame put at the corner") << Inner(inside) << Outer(inside) << true << framed;
    QTest::newRow("moved away by the user")
        << Inner(QPoint(100, 120)) << Outer(QPoint(100, 120)) << false << QPoint();
  }
  void aFrameThatComesLaterCentresTheWindowAgain() {
    QFETCH(QRect, inner);
    QFETCH(QRect, outer);
    QFETCH(bool, moved);
    QFETCH(QPoint, corner);
    WindowCentring centring;
    QCOMPARE(centring.Centre(kScreen, kInner), kCorner);
    // Shown, not yet framed: nothing to do, and it keeps watching.
    QCOMPARE(centring.FrameKnown(kScreen, Inner(kCorner), Inner(kCorner)), std::nullopt);
    const std::optional<QPoint> recentred = centring.FrameKnown(kScreen, inner, outer);
    QCOMPARE(recentred.has_value(), moved);
    if (moved) QCOMPARE(*recentred, corner);
    // Once is all: a later change of frame leaves the window where it is.
    const QRect wider = outer.marginsAdded(QMargins(4, 4, 4, 4));
    QCOMPARE(centring.FrameKnown(kScreen, inner, wider), std::nullopt);
  }
};

int RunPlacementTests(int argc, char** argv) {
  WindowPlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace linkloom

#include "window_placement_test.moc"
