// The About box and its JPEG decoder, which works through libjpeg with an error handler
// that returns, so that a damaged picture leaves the box empty instead of ending the program.
#include "gui/UFmAbout.h"

#include <jpeglib.h>

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <csetjmp>
#include <cstdio>

#include "core/text/UConst.h"
#include "core/text/UIgnore.h"
#include "gui/UQtText.h"

TFmAbout* FmAbout = nullptr;

namespace {

constexpr int PictureWidth = 337;
constexpr int PictureHeight = 237;

// libjpeg's default handler calls exit(); this one jumps back to the decoder.
struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

void JumpOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  std::longjmp(error->Jump, 1);
}

// Counts warnings (a truncated file is one) instead of printing them.
void CountWarning(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

// Owns the decompressor state so that it is released on every path.
struct TDecompressor {
  jpeg_decompress_struct Info{};
  TJpegError Error{};
  TDecompressor() {
    Info.err = jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = JumpOnError;
    Error.Manager.emit_message = CountWarning;
    jpeg_create_decompress(&Info);
  }
  ~TDecompressor() { jpeg_destroy_decompress(&Info); }
  TDecompressor(const TDecompressor&) = delete;
  TDecompressor& operator=(const TDecompressor&) = delete;
};

// Only C calls of libjpeg sit between setjmp and a longjmp, so no C++ object is skipped.
bool DecodeInto(TDecompressor& jpeg, const QByteArray& data, QImage& image) {
  if (setjmp(jpeg.Error.Jump)) return false;
  jpeg_mem_src(&jpeg.Info, reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&jpeg.Info, TRUE);
  jpeg.Info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&jpeg.Info);
  image = QImage(static_cast<int>(jpeg.Info.output_width),
                 static_cast<int>(jpeg.Info.output_height), QImage::Format_RGB888);
  if (image.isNull()) return false;
  while (jpeg.Info.output_scanline < jpeg.Info.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(jpeg.Info.output_scanline));
    jpeg_read_scanlines(&jpeg.Info, &row, 1);
  }
  jpeg_finish_decompress(&jpeg.Info);
  return jpeg.Error.Manager.num_warnings == 0;
}

}  // namespace

void LoadResources() {
  // The resources live in a static library: only a call links them in.
  static const bool loaded = [] {
    Q_INIT_RESOURCE(vostrel);
    return true;
  }();
  Ignore(loaded);
}

QImage DecodeJpeg(const QByteArray& data) {
  if (data.isEmpty()) return {};
  TDecompressor jpeg;
  QImage image;
  if (!DecodeInto(jpeg, data, image)) return {};
  return image;
}

TFmAbout::TFmAbout(QWidget* parent, const QString& picture)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  LoadResources();
  setObjectName("FmAbout");
  setWindowTitle(Qs(Const::AppTitle));
  setFixedSize(PictureWidth, PictureHeight);
  Pic = new QLabel(this);
  Pic->setObjectName("Pic");
  Pic->setGeometry(0, 0, PictureWidth, PictureHeight);
  Pic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFile file(picture);
  const QImage image = file.open(QIODevice::ReadOnly) ? DecodeJpeg(file.readAll()) : QImage();
  if (!image.isNull()) Pic->setPixmap(QPixmap::fromImage(image));
}
