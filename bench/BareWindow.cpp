// The baseline of the window benchmarks: a bare Qt widget of Tarvelo's size
// with a tray icon and one line of drawn text, no timers and nothing else.
// The text makes it load and rasterise fonts, as any real tray program does.
// It runs until it is ended.
//   bare_window [--hidden] [--ticking | --waking]
//     --hidden   the tray icon only, like a start hidden in the tray
//     --ticking  also changes, once a second and in one wake-up, what
//                Tarvelo's Status page and tray icon change on screen each
//                second, drawn the plainest way and read from nowhere: a
//                clock label's text at the turn of the second, a picture of
//                the diagram's size, the next of six ready tray frames
//                (hidden: the tray frame only). What this costs above the
//                bare window is the least that showing those changes costs.
//     --waking   only wakes once a second and changes nothing: what a Qt
//                program's one wake-up a second costs on its own.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <array>

namespace {

class TextWindow final : public QWidget {
 public:
  TextWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawText(QPoint(20, 30), "A bare tray window with one line of text");
  }
};

// A picture the size of the Status page's diagram, with one bar that moves
// each second.
class Picture final : public QWidget {
 public:
  explicit Picture(QWidget* parent) : QWidget(parent) { setFixedSize(417, 57); }
  void Step() {
    column_ = (column_ + 7) % width();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(64, 64, 64));
    painter.fillRect(QRect(column_, 10, 4, 40), QColor(0, 255, 0));
  }

 private:
  int column_ = 0;
};

int MsToNextSecond() { return 1000 - QTime::currentTime().msec(); }

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const bool hidden = QApplication::arguments().contains("--hidden");
  const bool ticking = QApplication::arguments().contains("--ticking");
  const bool waking = QApplication::arguments().contains("--waking");
  TextWindow window;
  window.setWindowTitle("bare window");
  window.setFixedSize(786, 557);
  std::array<QIcon, 6> frames;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    QPixmap picture(16, 16);
    picture.fill(QColor::fromHsv(static_cast<int>(i) * 60, 160, 160));
    frames[i] = QIcon(picture);
  }
  QSystemTrayIcon tray{frames[0]};
  tray.show();

  QLabel* clock = nullptr;
  Picture* picture = nullptr;
  if (ticking && !hidden) {
    clock = new QLabel(&window);
    clock->move(20, 60);
    picture = new Picture(&window);
    picture->move(20, 300);
  }
  std::size_t frame = 0;
  QTimer timer;
  timer.setTimerType(hidden ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (waking) return;
    frame = (frame + 1) % frames.size();
    tray.setIcon(frames[frame]);
    if (clock != nullptr) {
      clock->setText(QTime::currentTime().toString("hh:mm:ss"));
      clock->adjustSize();
      picture->Step();
      timer.setInterval(MsToNextSecond());
    }
  });
  if (ticking) timer.start(hidden ? 1000 : MsToNextSecond());
  if (waking) timer.start(1000);

  if (!hidden) window.show();
  return QApplication::exec();
}
