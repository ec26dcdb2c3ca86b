// The About box: its own picture at 337 by 237, and an empty box for a damaged picture.
#include "gui/UFmAbout.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QLabel>

#include "support/TempDir.h"

namespace {

QByteArray Resource(const char* name) {
  LoadResources();
  QFile file(name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

// The frame header and the number of scans of a JPEG, read off its markers.
struct TFrame {
  int Marker = 0;
  int Components = 0;
  int Scans = 0;
};

TFrame FrameOf(const QByteArray& data) {
  TFrame frame;
  auto byte = [&](qsizetype i) { return static_cast<unsigned char>(data[i]); };
  qsizetype i = 2;  // after the start of image
  while (i + 4 <= data.size() && byte(i) == 0xFF) {
    const int marker = byte(i + 1);
    const qsizetype length = byte(i + 2) << 8 | byte(i + 3);
    if (marker >= 0xC0 && marker <= 0xC2 && i + 9 < data.size()) {
      frame.Marker = marker;
      frame.Components = byte(i + 9);
    }
    if (marker != 0xDA) {
      i += 2 + length;
      continue;
    }
    ++frame.Scans;
    // The entropy-coded data runs to the next marker that is neither a stuffed byte nor a
    // restart.
    i += 2 + length;
    while (i + 1 < data.size() &&
           !(byte(i) == 0xFF && byte(i + 1) != 0 && (byte(i + 1) < 0xD0 || byte(i + 1) > 0xD7)))
      ++i;
  }
  return frame;
}

TEST(FmAbout, Picture_isAProgressiveJpegOfThreeComponentsShownWhole) {
  const QByteArray data = Resource(AboutPicture);
  const TFrame frame = FrameOf(data);
  EXPECT_EQ(frame.Marker, 0xC2);  // start of a progressive frame
  EXPECT_EQ(frame.Components, 3);
  EXPECT_GT(frame.Scans, 1);
  // The decoder is Qt's plugin, which must be deployed beside Qt on every platform.
  EXPECT_TRUE(QImageReader::supportedImageFormats().contains("jpeg"));

  EXPECT_EQ(DecodeJpeg(data).size(), QSize(337, 237));
  TFmAbout about;
  EXPECT_EQ(about.windowTitle(), "Vostrel V1.2");
  EXPECT_EQ(about.size(), QSize(337, 237));
  EXPECT_EQ(about.Pic->geometry(), QRect(0, 0, 337, 237));
  EXPECT_EQ(about.Pic->pixmap().size(), QSize(337, 237));
  EXPECT_TRUE(about.windowFlags() & Qt::Tool);
  EXPECT_EQ(about.minimumSize(), about.maximumSize());  // not resizable

  const QImage icon(ProgramIcon);
  EXPECT_EQ(icon.size(), QSize(32, 32));
}

TEST(FmAbout, DamagedPicture_givesAnEmptyBox) {
  const QByteArray good = Resource(AboutPicture);
  QByteArray flipped = good;
  for (qsizetype i = 200; i < flipped.size(); i += 7) flipped[i] = char(flipped[i] ^ 0x5A);
  const QByteArray damaged[] = {good.left(good.size() / 2), good.left(20), flipped,
                                QByteArray("not a picture"), QByteArray()};
  for (const QByteArray& data : damaged) EXPECT_TRUE(DecodeJpeg(data).isNull()) << data.size();

  TTempDir dir;
  const std::string path = dir.Write("bad.jpg", good.left(good.size() / 3).toStdString());
  TFmAbout about(nullptr, QString::fromStdString(path));
  EXPECT_TRUE(about.Pic->pixmap().isNull());
  EXPECT_EQ(about.size(), QSize(337, 237));
}

}  // namespace
