// Draws the main window with each page shown, on the offscreen platform at
// 96 dpi, for the Windows program's screenshot tests to compare against:
//   DIR/<panel>.ppm  the window's pixels (binary PPM);
//   DIR/<panel>.txt  one line per control of the page's form, in the form's
//                    order: "x y width height" in the window, or "-" where the
//                    page shows no such widget;
//   DIR/FormTarvelo.txt  the same for the main window's own controls;
//   DIR/SystemColors.txt the system colours the Commands were painted in,
//                    RRGGBB, one a line: face, text, shadow, light, dark
//                    shadow, highlight.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <fstream>

#include "app/FormTarvelo.h"
#include "button/Command.h"
#include "forms/Forms.h"
#include "platform/fake/FakePlatform.h"
#include "support/TrayHost.h"
#include "widgets/Fonts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(dir);
  QApplication::setQuitOnLastWindowClosed(false);
  tarvelo::widgets::InstallFontSubstitutions();

  platform::fake::FakePlatform fake;
  tarvelo::FormTarvelo form(fake.platform);
  tarvelo::testing::AssumeTrayHost(form);
  form.show();
  const auto writePlaces = [&form](const tarvelo::form::Form& description, const QWidget& parent,
                                   const QString& path) {
    std::ofstream places(path.toStdString());
    for (const tarvelo::form::Control& control : description.controls) {
      const QWidget* widget = parent.findChild<QWidget*>(QString::fromUtf8(control.name));
      if (widget == nullptr || !widget->isVisibleTo(&form)) {
        places << "-\n";
        continue;
      }
      const QPoint at = widget->mapTo(&form, QPoint(0, 0));
      places << at.x() << ' ' << at.y() << ' ' << widget->width() << ' ' << widget->height() << '\n';
    }
    return static_cast<bool>(places);
  };
  if (!writePlaces(tarvelo::form::MainForm(), form, dir + "/FormTarvelo.txt")) return 1;
  {
    const tarvelo::button::SystemColors system = tarvelo::button::PaletteSystemColors();
    std::ofstream colors((dir + "/SystemColors.txt").toStdString());
    for (const auto c : {system.buttonFace, system.buttonText, system.buttonShadow, system.light3d,
                         system.darkShadow3d, system.buttonHighlight}) {
      char line[8];
      std::snprintf(line, sizeof line, "%02X%02X%02X", tarvelo::raster::Red(c), tarvelo::raster::Green(c),
                    tarvelo::raster::Blue(c));
      colors << line << '\n';
    }
    if (!colors) return 1;
  }
  for (const tarvelo::PageInfo& info : tarvelo::kPages) {
    form.ShowPage(info.id);
    QApplication::processEvents();
    // Nothing focused, as the Windows window is compared.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QApplication::processEvents();
    const QString base = dir + "/" + info.panel;
    if (!form.grab().toImage().convertToFormat(QImage::Format_RGB888).save(base + ".ppm", "PPM")) {
      std::fprintf(stderr, "cannot write %s.ppm\n", qPrintable(base));
      return 1;
    }
    if (!writePlaces(tarvelo::form::PageForm(info.id), *form.Panel(info.id), base + ".txt")) return 1;
  }
  return 0;
}
