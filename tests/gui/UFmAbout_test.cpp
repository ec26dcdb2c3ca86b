// The About box: its own picture at 337 by 237, and an empty box for a damaged picture.
#include "gui/UFmAbout.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QFile>
#include <QLabel>
#include <csetjmp>
#include <cstdio>

#include "support/TempDir.h"

namespace {

QByteArray Resource(const char* name) {
  LoadResources();
  QFile file(name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

TEST(FmAbout, Picture_isAProgressiveJpegOfThreeComponentsShownWhole) {
  const QByteArray data = Resource(AboutPicture);
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), data.size());
  ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
  EXPECT_TRUE(jpeg_has_multiple_scans(&info));
  EXPECT_TRUE(info.progressive_mode);
  EXPECT_EQ(info.num_components, 3);
  jpeg_destroy_decompress(&info);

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
