// Draws the main window's artwork for the Windows program, from the Qt
// program's own painting code: every piece of app/ArtworkPieces.h at every
// Windows scale step, as PNG pictures in OUTPUT_DIR, and RC_FILE, the
// resource script that carries them into Tarvelo.exe (RCDATA, at their
// resource numbers).
//
//   tarvelo_make_win_artwork OUTPUT_DIR RC_FILE
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <cstdio>

#include "app/ArtworkPieces.h"
#include "app/DrawArtworkPieces.h"

using namespace tarvelo::pieces;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR RC_FILE\n", argv[0]);
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(dir.path())) {
    std::fprintf(stderr, "%s: cannot make %s\n", argv[0], argv[1]);
    return 1;
  }
  QByteArray script = "// Drawn by tarvelo_make_win_artwork: the main window's artwork at each scale step.\n";
  for (std::size_t scale = 0; scale < kScalePercents.size(); ++scale) {
    const int dpi = DpiOfScale(scale);
    const std::vector<QImage> pieces = DrawPieces(dpi);
    for (Piece piece = 0; piece < kPieceCount; ++piece) {
      const QImage& image = pieces[static_cast<std::size_t>(piece)];
      const QString file = dir.absoluteFilePath(QString::fromStdString(FileName(piece, scale)));
      if (image.width() != WidthAt(piece, dpi) || image.height() != HeightAt(piece, dpi) ||
          !image.save(file, "PNG", 0)) {
        std::fprintf(stderr, "%s: cannot draw %s\n", argv[0], qPrintable(file));
        return 1;
      }
      script += QByteArray::number(ResourceId(piece, scale)) + " RCDATA \"" + file.toUtf8() + "\"\n";
    }
  }
  QSaveFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(script) != script.size() || !out.commit()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
