// The window icon of a program: the PNG sizes of its desktop icon that the program holds as
// resources (desktop/<program>-icons.qrc, ":/icons/SIZExSIZE/NAME.png").
#pragma once

#include <QIcon>
#include <QString>

inline QIcon ProgramIcon(const QString& AIconName) {
  QIcon Icon;
  for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    Icon.addFile(QStringLiteral(":/icons/%1x%1/%2.png").arg(Size).arg(AIconName), QSize(Size, Size));
  }
  return Icon;
}
