// TFmAbout: the About box, a tool window that shows the program's picture at its natural size.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>

class QLabel;

// Decodes a JPEG through Qt's image plugin; a damaged or unsupported picture gives a null image.
QImage DecodeJpeg(const QByteArray& data);

// Makes the pictures built into the program readable; any number of calls.
void LoadResources();

// The About picture and the program's icon, as built into the executable.
inline constexpr const char* AboutPicture = ":/vostrel/about.jpg";
inline constexpr const char* ProgramIcon = ":/vostrel/icon.png";

class TFmAbout : public QDialog {
  Q_OBJECT
 public:
  // Shows the picture read from the given resource; an empty box when it cannot be decoded.
  explicit TFmAbout(QWidget* parent = nullptr, const QString& picture = AboutPicture);

  QLabel* Pic = nullptr;
};

extern TFmAbout* FmAbout;
