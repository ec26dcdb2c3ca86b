// The About box and its JPEG decoder, Qt's JPEG image plugin on every platform; a damaged
// picture leaves the box empty.
#include "gui/UFmAbout.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include "core/text/UConst.h"
#include "core/text/UIgnore.h"
#include "gui/UQtText.h"

TFmAbout* FmAbout = nullptr;

namespace {

constexpr int PictureWidth = 337;
constexpr int PictureHeight = 237;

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
  // The plugin fills a picture cut short with grey and reports success: a whole one ends with
  // the end-of-image marker.
  if (!data.endsWith("\xFF\xD9")) return {};
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  QImage image;
  if (!reader.read(&image)) return {};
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
